// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart/content_source.h"
#include "tankbuch/tankbuch_entries.h"

#include <string>
#include <utility>
#include <vector>

// What computes a stored tank's content: its maker's chart times the count
// of linked tanks, or else its form, measures and ends. The Tankbuch, its
// window, the forecast and the MQTT bridge all turn a tank into litres
// here, so that none of them assumes a shape.

namespace pegulon {

chart::ContentSource ContentOf(const TankShape& shape, const std::optional<StoredChart>& chart);
chart::ContentSource ContentOf(const TankRecord& tank);

// The content each reading of a log was entered with: the version of the
// chart it names, where that is not the tank's current one; else the
// tank's own. A version that could not be read gives no content.
class LogContents {
public:
  explicit LogContents(const TankLog& log);
  const chart::ContentSource& Of(const ReadingEntry& entry) const;

private:
  std::int64_t currentChart_ = 0;
  chart::ContentSource current_;
  std::vector<std::pair<std::int64_t, chart::ContentSource>> older_;
  chart::ContentSource missing_;
};

// The tank as its heading shows it: "D = 2 m, L = 6,25 m, Flache Böden",
// "stehend, D = 1,6 m, H = 2,5 m, …", "Kugel, D = 2 m" or "Tabelle „…“
// (12 Zeilen)", then ", 3 verbundene Tanks" where there are several.
std::string TankMeasuresText(const TankShape& shape, const std::optional<StoredChart>& chart,
                             bool decimalPoint = false);

} // namespace pegulon
