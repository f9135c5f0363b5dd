// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/derived_entries.h"

#include <string>
#include <vector>

// A tank's log with what follows from it: as a table to read, as CSV for
// spreadsheets (which the import reads back) and as JSON for scripts.

namespace pegulon {

// Readings and deliveries in one time order; a delivery at the time of a
// reading comes first, as the consumption counts it.
struct LogLine {
  bool isDelivery = false;
  std::size_t index = 0; // into the log's readings or deliveries
};
std::vector<LogLine> LinesInTimeOrder(const TankLog& log);

std::string LogAsText(const TankLog& log, const DerivedLog& derived, bool decimalPoint = false);
std::string LogAsCsv(const TankLog& log, const DerivedLog& derived, bool decimalPoint = false);
std::string LogAsJson(const TankLog& log, const DerivedLog& derived);

// The CSV's heading line, which the import recognises.
inline constexpr const char* LogCsvHeading =
    "Art;Zeit;Höhe [cm];von oben;Lieferung [l];Preis [EUR/100 l];Notiz;Inhalt [l];Füllung [%];Verbrauch [l];"
    "Kosten [EUR];Energie [kWh];witterungsbereinigt [l]";

} // namespace pegulon
