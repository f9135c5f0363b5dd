// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/forecast_model.h"

#include <cstdint>
#include <optional>
#include <string>

// The reminder to order: what the forecast says once its order day is at
// most a week away or has passed. It decides nothing the forecast did not.

namespace pegulon {

inline constexpr std::int64_t ReminderAheadSeconds = 7 * 86400;

struct OrderReminder {
  std::string title;    // "Heizöl bestellen"
  std::string text;     // "Keller reicht bis etwa 20. März, bestellen Sie bis 6. März rund 5 700 l"
  std::string orderDay; // local, "2027-03-06": one reminder for each
  std::string Line() const { return title + ": " + text; }
};

// Nothing where the tank need not be ordered for yet, or the forecast has
// no order.
std::optional<OrderReminder> ReminderFor(const std::string& tankName, const Forecast& forecast, std::int64_t now);

} // namespace pegulon
