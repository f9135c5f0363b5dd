// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/derived_entries.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A tank's use by heating season, 1 July to 30 June, so that two winters
// compare: the litres, their cost by the delivery prices first in, first
// out, their energy, and the use of a whole year of mean weather.

namespace pegulon {

struct HeatingSeason {
  int firstYear = 0;     // 2026 for 1 July 2026 to 30 June 2027
  std::int64_t from = 0; // the part of it the readings cover
  std::int64_t to = 0;
  double litres = 0.0;
  std::optional<double> cost; // EUR, first in, first out (fifo_cost.h); nothing without any price
  bool costEstimated = false; // a part of it at the first known price
  double kwh = 0.0;
  // Litres of a whole season of mean weather: the heating part scaled to
  // 1000 ‰, the hot water to 365 days; nothing without a fitted model.
  std::optional<double> weatherAdjusted;
};

// In time order; interval use across 1 July is shared by the model's use.
std::vector<HeatingSeason> HeatingSeasons(const TankLog& log, const DerivedLog& derived);

// "2026/27"
std::string SeasonName(int firstYear);

// A table to read, headed "Heizperioden:", empty without seasons.
std::string SeasonsAsText(const std::vector<HeatingSeason>& seasons, bool decimalPoint = false);
// A JSON array, numbers with the 15 digits of the text.
nlohmann::json SeasonsJson(const std::vector<HeatingSeason>& seasons);

} // namespace pegulon
