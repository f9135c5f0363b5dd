// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/tankbuch_entries.h"

#include <optional>
#include <vector>

// What the oil used between readings cost, first in, first out from the
// deliveries: the one rule for the consumption lines, the heating seasons,
// the window and the JSON. Oil of no known price (the content at the first
// reading, a delivery without a price, one left out of the book) takes the
// price of the first delivery that has one, and its cost is marked as
// estimated. Without any price there is no cost.

namespace pegulon {

struct IntervalCost {
  std::optional<double> cost; // EUR of the reading's consumption; nothing without any price
  bool estimated = false;     // a part of it had no price of its own
};

// One for each reading: its consumption (consumptions[i], nothing where it
// has none) priced from the stock; contents[i] is the reading's content.
std::vector<IntervalCost> FifoCosts(const TankLog& log, const std::vector<std::optional<double>>& contents,
                                    const std::vector<std::optional<double>>& consumptions,
                                    const std::vector<bool>& rises);

} // namespace pegulon
