// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/tankbuch_entries.h"

#include <string>
#include <string_view>
#include <vector>

// Degree days as weather services publish them for a place: one line a
// month ("2026-01;512,3") or a day ("2026-01-15;18,5"), a semicolon or a tab
// between, a decimal comma or point, an optional heading and blank lines;
// or the DWD's daily climate file (dwd_climate_file.h).

namespace pegulon {

struct DegreeDaysFile {
  std::vector<DegreeDays> days; // empty where a line is wrong
  int wrongLine = 0;            // counted from 1; 0: none
  std::string reason;           // German, for that line, or why there are no days at all
  int skippedDays = -1;         // days without a value, in a file that may have them; -1: none possible
};

// "9 Tage, 75 Kd, 1 Tag ohne Wert": what an import brings.
std::string DegreeDaysSummary(const std::vector<DegreeDays>& days, int skippedDays);

DegreeDaysFile ReadDegreeDays(std::string_view text);

// A month's or a day's degree days, "2026-01" or "2026-01-15", from 0 to a
// bound no place reaches: empty, or what is wrong (a phrase for "Zeile 3: …").
std::string CheckDegreeDays(const DegreeDays& days);

} // namespace pegulon
