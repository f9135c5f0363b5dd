// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/safe_write.h"
#include "tankbuch/derived_entries.h"
#include "tankbuch/log_listing.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A tank's log with what follows from it: as a table to read, as CSV for
// spreadsheets (which the import reads back) and as JSON for scripts;
// written entry by entry as it is derived, so that its length costs time
// and never memory.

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

enum class ListingKind { Text, Csv, Json, ForecastText, ForecastJson };

// The listing written to sink as it is made. now gives the 30 days and the
// time since the last delivery their readings; without it they are the
// summary's. Empty when done, else why not: a German reason where a read
// failed, "-" where the sink refused.
std::string WriteListing(ListingKind kind, EntrySource& entries, const ListingBasis& basis,
                         std::optional<std::int64_t> now, bool decimalPoint, const ByteSink& sink);

// The CSV's heading line, which the import recognises.
inline constexpr const char* LogCsvHeading =
    "Art;Zeit;Höhe [cm];von oben;Lieferung [l];Preis [EUR/100 l];Notiz;Inhalt [l];Füllung [%];Verbrauch [l];"
    "Kosten [EUR];Energie [kWh];witterungsbereinigt [l]";

} // namespace pegulon
