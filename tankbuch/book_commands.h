// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/safe_write.h"
#include "tankbuch/book_report.h"
#include "tankbuch/derived_entries.h"
#include "tankbuch/tankbuch.h"

#include <string>
#include <string_view>

// The Tankbuch's commands as the command line and the window give them: a
// tank named by the user (empty: the default tank), values already read from
// their texts, and a German reply to show.

namespace pegulon {

struct BookReply {
  bool ok = false;
  std::string text;  // what to show on success, ending in a line break
  std::string error; // German, when not ok
};

enum class ReportFormat { Text, Csv, Json };

// Creates or changes the tank; the reply says which.
BookReply SaveTankCommand(Tankbuch& book, const TankInput& tank, bool decimalPoint = false);

// Adds an entry to the named tank; the reply repeats it with its content.
BookReply AddReadingCommand(Tankbuch& book, std::string_view tankName, const ReadingInput& reading, std::int64_t now,
                            bool decimalPoint = false);
// A delivery larger than the room the model leaves at its time is refused
// (room is then the room, rounded as the message shows it) unless evenIfNoRoom.
BookReply AddDeliveryCommand(Tankbuch& book, std::string_view tankName, const DeliveryInput& delivery, std::int64_t now,
                             bool decimalPoint = false, bool evenIfNoRoom = false);

// "Die Lieferung von 3000 l passt nicht in den Tank: frei sind zu dieser Zeit etwa 1300,0 l."
// where it does not fit; empty where it does or the room is not known.
std::string NoRoomReason(const DerivedLog& derived, const DeliveryInput& delivery, bool decimalPoint = false);

// Stores degree days for the named tank's place; the reply counts them.
BookReply AddDegreeDaysCommand(Tankbuch& book, std::string_view tankName, const std::vector<DegreeDays>& days,
                               int skippedDays = -1);

// The log with contents and consumption, or the forecast (Text or Json).
// energyKwhPerLitre replaces the tank's own for this report.
BookReply LogReport(Tankbuch& book, std::string_view tankName, ReportFormat format, std::int64_t now,
                    bool decimalPoint = false, std::optional<double> energyKwhPerLitre = std::nullopt);
BookReply ForecastReport(Tankbuch& book, std::string_view tankName, ReportFormat format, std::int64_t now,
                         bool decimalPoint = false, std::optional<double> energyKwhPerLitre = std::nullopt);

// A listing ready to be written: the tank found and what it needs of the
// whole log read, so that a wrong name fails before any output.
struct ReportPlan {
  std::int64_t tankId = 0;
  ListingKind kind = ListingKind::Text;
  ListingBasis basis;
  std::int64_t now = 0;
  bool decimalPoint = false;
};
Fetched<ReportPlan> PlanReport(Tankbuch& book, std::string_view tankName, ListingKind kind, std::int64_t now,
                               bool decimalPoint = false, std::optional<double> energyKwhPerLitre = std::nullopt);
// Writes it to sink a page of readings at a time; empty when done, else why
// not ("-": the sink refused).
std::string WriteReport(Tankbuch& book, const ReportPlan& plan, const ByteSink& sink);

// The named tank's entries and what follows from them.
struct LoadedLog {
  TankLog log;
  DerivedLog derived;
};
Fetched<LoadedLog> LoadDerived(Tankbuch& book, std::string_view tankName, std::int64_t now,
                               std::optional<double> energyKwhPerLitre = std::nullopt);

// Deletes the named tank after its log was written as CSV beside the store,
// "tankbuch-Keller-2026-12-26T083000.csv", never over another file; where
// that file cannot be written the tank stays.
struct TankDeleted {
  bool deleted = false;
  std::string csvPath; // where its entries are kept
  std::string error;   // German, when not deleted
};
TankDeleted DeleteTankKeepingEntries(Tankbuch& book, std::string_view tankName, std::int64_t now);

// Writes the log as CSV, whole or not at all.
WriteOutcome ExportLogCsv(const std::string& path, const LoadedLog& loaded,
                          NonRegularTarget nonRegular = NonRegularTarget::Refuse);
// The same from the book, a page of readings at a time.
WriteOutcome ExportLogCsv(const std::string& path, Tankbuch& book, std::string_view tankName, std::int64_t now,
                          NonRegularTarget nonRegular = NonRegularTarget::Refuse);

} // namespace pegulon
