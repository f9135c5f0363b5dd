// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/tankbuch_entries.h"

#include <string>
#include <string_view>
#include <vector>

// Reading back a log written as CSV (LogAsCsv's columns; only the first
// seven count): what it would add, shown before anything is stored, and each
// row it refuses with its line number.

namespace pegulon {

struct RefusedLine {
  int line = 0; // counted from 1, the heading included
  std::string reason;
};

struct ImportPlan {
  std::vector<ReadingInput> readings;
  std::vector<DeliveryInput> deliveries;
  std::vector<RefusedLine> refused;
  int alreadyThere = 0; // rows the log holds already (same time and value), left out
};

ImportPlan PlanCsvImport(std::string_view csv, const TankLog& log, std::int64_t now);

// "3 Peilungen und 1 Lieferung werden eingetragen." followed by the refused
// lines, one a line: "Zeile 4: Die Höhe 250 cm liegt nicht zwischen …".
std::string ImportSummary(const ImportPlan& plan);

} // namespace pegulon
