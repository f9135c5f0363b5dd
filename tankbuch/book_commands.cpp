// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/book_commands.h"

#include "chart/number_style.h"
#include "tankbuch/book_report.h"
#include "tankbuch/degree_days.h"
#include "tankbuch/entry_checks.h"
#include "tankbuch/forecast_text.h"
#include "tankbuch/report_numbers.h"
#include "tankbuch/tank_content.h"
#include "tankbuch/time_text.h"
#include "text/outside_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace pegulon {

namespace {

// Runs the user's requests against a Tankbuch and answers with a reply, a result or an error text.
// A request that names a tank resolves the name first, works with the record it finds, and stops
// at the first failing step, handing on that step's error. The commands that add entries store
// them and then build the reply from the tank record and the input. Reports are split in two:
// PlanReport does what can fail on the name or the log, then WriteReport sends the listing to a
// sink, which fills a string or a file. Deleting a tank exports its log first.
BookReply Refused(std::string error) { return BookReply{.ok = false, .text = {}, .error = std::move(error)}; }
BookReply Replied(std::string text) { return BookReply{.ok = true, .text = std::move(text), .error = {}}; }

} // namespace

Fetched<LoadedLog> LoadDerived(Tankbuch& book, std::string_view tankName, std::int64_t now,
                               std::optional<double> energyKwhPerLitre)
{
  const Fetched<TankRecord> tank = book.FindTank(tankName);
  if (!tank)
    return Fetched<LoadedLog>::Failed(tank.error);
  Fetched<TankLog> log = book.Load(tank.value->id);
  if (!log)
    return Fetched<LoadedLog>::Failed(log.error);
  // Derived while the log is still whole: the return below moves the log out of its Fetched, and
  // deriving after that would read a moved-from log.
  DerivedLog derived = DeriveLog(*log.value, DeriveOptions{.now = now, .energyKwhPerLitre = energyKwhPerLitre});
  return {.value = LoadedLog{.log = std::move(*log.value), .derived = std::move(derived)}, .error = {}};
}

BookReply SaveTankCommand(Tankbuch& book, const TankInput& tank, bool decimalPoint)
{
  // Asked before SaveTank, because afterwards the name would be found in either case and the reply
  // could no longer tell a new tank from a changed one.
  const bool known = book.FindTank(tank.name).value.has_value();
  const Saved saved = book.SaveTank(tank);
  if (!saved.saved)
    return Refused(saved.error);
  const std::optional<double> full = ContentOf(tank.shape, tank.chart).fullLitres;
  // A reserve given by the user wins; otherwise it is DefaultReserveFraction of the full content.
  // An unknown full content counts as 0 here, so the reply then shows 0 l for both unless a
  // reserve was given.
  const double reserve = tank.reserveLitres.value_or(full.value_or(0.0) * DefaultReserveFraction);
  return Replied("Tank " + QuotedText(tank.name) + " " + (known ? "geändert" : "angelegt") + ": " +
                 TankMeasuresText(tank.shape, tank.chart, decimalPoint) + ", voll " +
                 RoundedText(full.value_or(0.0), 0, decimalPoint) + " l, Reserve " +
                 RoundedText(reserve, 0, decimalPoint) + " l\n");
}

BookReply AddReadingCommand(Tankbuch& book, std::string_view tankName, const ReadingInput& reading, std::int64_t now,
                            bool decimalPoint)
{
  const Fetched<TankRecord> tank = book.FindTank(tankName);
  if (!tank)
    return Refused(tank.error);
  const Saved saved = book.AddReading(tank.value->id, reading, now);
  if (!saved.saved)
    return Refused(saved.error);
  const chart::ContentSource source = ContentOf(*tank.value);
  const double fill = FillHeightCm(reading, source);
  // A reading the book holds already is no failure: the reply is still ok, and only its first
  // words differ.
  std::string text = std::string(saved.alreadyThere ? "Peilung schon eingetragen (" : "Peilung eingetragen (") +
                     tank.value->name + "): " + LocalDateTimeText(reading.timeUtc) + ", ";
  if (reading.fromTop)
    text += "Abstand von oben " + FullText(reading.heightCm, decimalPoint) + " cm, ";
  text += "Füllhöhe " + FullText(fill, decimalPoint) + " cm";
  // Only a Partial or Full result adds litres and percent. For another kind the reply ends after
  // the fill height; the reading is stored all the same.
  const ContentResult content = ReadingContent(reading, source);
  if (content.kind == ContentKind::Partial || content.kind == ContentKind::Full)
    text += ", " + RoundedText(content.litres, 1, decimalPoint) + " l (" +
            RoundedText(content.percent, 1, decimalPoint) + " %)";
  return Replied(text + "\n");
}

std::string NoRoomReason(const DerivedLog& derived, const DeliveryInput& delivery, bool decimalPoint)
{
  const std::optional<double> room = FreeLitresAt(derived, delivery.timeUtc);
  if (!room)
    return {};
  // Compared as shown: a delivery of exactly the room the message names fits.
  const double shown = std::round(*room * 10.0) / 10.0;
  // The rounded figure decides in both directions. With 1299.96 l of room, 12999.6 rounds to 13000
  // and 1300.0 l is shown, so a delivery of 1300 l passes. With 1300.04 l of room 1300.0 l is
  // shown again, and a delivery of 1300.04 l is refused.
  if (delivery.litres <= shown)
    return {};
  return "Die Lieferung von " +
         chart::WriteMessageNumber(delivery.litres, decimalPoint ? chart::Separator::Point : chart::Separator::Comma) +
         " l passt nicht in den Tank: frei sind zu dieser Zeit etwa " + RoundedText(shown, 1, decimalPoint) + " l.";
}

BookReply AddDeliveryCommand(Tankbuch& book, std::string_view tankName, const DeliveryInput& delivery, std::int64_t now,
                             bool decimalPoint, bool evenIfNoRoom)
{
  const Fetched<TankRecord> tank = book.FindTank(tankName);
  if (!tank)
    return Refused(tank.error);
  // The room is judged on the log as it stands without this delivery, so the check has to come
  // before AddDelivery. With evenIfNoRoom the log is not even loaded.
  if (!evenIfNoRoom) {
    const Fetched<TankLog> log = book.Load(tank.value->id);
    if (!log)
      return Refused(log.error);
    const DerivedLog derived = DeriveLog(*log.value, DeriveOptions{.now = now, .energyKwhPerLitre = std::nullopt});
    if (std::string reason = NoRoomReason(derived, delivery, decimalPoint); !reason.empty())
      return Refused(std::move(reason));
  }
  const Saved saved = book.AddDelivery(tank.value->id, delivery, now);
  if (!saved.saved)
    return Refused(saved.error);
  std::string text = std::string(saved.alreadyThere ? "Lieferung schon eingetragen (" : "Lieferung eingetragen (") +
                     tank.value->name + "): " + LocalDateTimeText(delivery.timeUtc) + ", " +
                     FullText(delivery.litres, decimalPoint) + " l";
  if (delivery.pricePer100Litres)
    text += " zu " + RoundedText(*delivery.pricePer100Litres, 2, decimalPoint) + " EUR je 100 l";
  return Replied(text + "\n");
}

BookReply AddDegreeDaysCommand(Tankbuch& book, std::string_view tankName, const std::vector<DegreeDays>& days,
                               int skippedDays)
{
  const Fetched<TankRecord> tank = book.FindTank(tankName);
  if (!tank)
    return Refused(tank.error);
  const Saved saved = book.AddDegreeDays(tank.value->id, days);
  if (!saved.saved)
    return Refused(saved.error);
  std::string text = "Gradtage eingetragen (" + tank.value->name + "): " + DegreeDaysSummary(days, skippedDays);
  // For an empty list minmax_element returns the end, which must not be dereferenced, so the reply
  // then names no period.
  if (!days.empty()) {
    const auto [first, last] = std::minmax_element(
        days.begin(), days.end(), [](const DegreeDays& a, const DegreeDays& b) { return a.period < b.period; });
    // Two iterators are compared here, not two periods: they are equal when the list has a single
    // element, and then one period is named in place of a range. The list need not be sorted,
    // since the ends were searched for.
    text += first == last ? ", für " + first->period : ", von " + first->period + " bis " + last->period;
  }
  return Replied(text + "\n");
}

Fetched<ReportPlan> PlanReport(Tankbuch& book, std::string_view tankName, ListingKind kind, std::int64_t now,
                               bool decimalPoint, std::optional<double> energyKwhPerLitre)
{
  const Fetched<TankRecord> tank = book.FindTank(tankName);
  if (!tank)
    return Fetched<ReportPlan>::Failed(tank.error);
  // An energyKwhPerLitre given for this report takes effect here, in the basis; the plan has no
  // field for it, and WriteReport does not ask again.
  Fetched<ListingBasis> basis = PrepareListing(book, tank.value->id, now, energyKwhPerLitre);
  if (!basis)
    return Fetched<ReportPlan>::Failed(basis.error);
  return {.value = ReportPlan{.tankId = tank.value->id,
                              .kind = kind,
                              .basis = std::move(*basis.value),
                              .now = now,
                              .decimalPoint = decimalPoint},
          .error = {}};
}

std::string WriteReport(Tankbuch& book, const ReportPlan& plan, const ByteSink& sink)
{
  // The readings are drawn from the book by tank id while the listing is written. The deliveries
  // were read with the basis and are handed over from there.
  BookEntries entries(book, plan.tankId, plan.basis.head.deliveries);
  return WriteListing(plan.kind, entries, plan.basis, plan.now, plan.decimalPoint, sink);
}

namespace {

BookReply ReportInMemory(Tankbuch& book, std::string_view tankName, ListingKind kind, std::int64_t now,
                         bool decimalPoint, std::optional<double> energyKwhPerLitre)
{
  const Fetched<ReportPlan> plan = PlanReport(book, tankName, kind, now, decimalPoint, energyKwhPerLitre);
  if (!plan)
    return Refused(plan.error);
  std::string text;
  // This sink takes every piece, so a reason returned here comes from reading the entries. The
  // text gathered up to then is dropped and the reply carries the error alone.
  if (std::string failed = WriteReport(book, *plan.value,
                                       [&](std::string_view piece) {
                                         text += piece;
                                         return true;
                                       });
      !failed.empty())
    return Refused(std::move(failed));
  return Replied(std::move(text));
}

} // namespace

BookReply LogReport(Tankbuch& book, std::string_view tankName, ReportFormat format, std::int64_t now, bool decimalPoint,
                    std::optional<double> energyKwhPerLitre)
{
  const ListingKind kind = format == ReportFormat::Csv    ? ListingKind::Csv
                           : format == ReportFormat::Json ? ListingKind::Json
                                                          : ListingKind::Text;
  return ReportInMemory(book, tankName, kind, now, decimalPoint, energyKwhPerLitre);
}

BookReply ForecastReport(Tankbuch& book, std::string_view tankName, ReportFormat format, std::int64_t now,
                         bool decimalPoint, std::optional<double> energyKwhPerLitre)
{
  // There is no CSV form of the forecast: a request for Csv gets the text, just as Text does.
  return ReportInMemory(book, tankName,
                        format == ReportFormat::Json ? ListingKind::ForecastJson : ListingKind::ForecastText, now,
                        decimalPoint, energyKwhPerLitre);
}

WriteOutcome ExportLogCsv(const std::string& path, const LoadedLog& loaded, NonRegularTarget nonRegular)
{
  return WriteFileSafely(path, LogAsCsv(loaded.log, loaded.derived), nonRegular);
}

WriteOutcome ExportLogCsv(const std::string& path, Tankbuch& book, std::string_view tankName, std::int64_t now,
                          NonRegularTarget nonRegular)
{
  // Planned before the file is begun, so an unknown tank or an unreadable log returns without
  // touching path. sourceFailed tells the caller that the book failed and not the file.
  const Fetched<ReportPlan> plan = PlanReport(book, tankName, ListingKind::Csv, now);
  if (!plan)
    return {.written = false, .reason = plan.error, .sourceFailed = true};
  return WriteFileStreamed(
      path, [&](const ByteSink& sink) { return WriteReport(book, *plan.value, sink); }, nonRegular);
}

namespace {

// The name as a part of a file name: letters, digits and what lies beyond
// ASCII stay, anything else is a dash.
std::string FileNamePart(std::string_view name)
{
  std::string part;
  for (const char c : name) {
    // The cast is needed: isalnum is undefined for negative values other than EOF, and a plain
    // char beyond ASCII may be negative. Bytes from 0x80 up are kept, so a UTF-8 letter stays
    // whole: "Öltank 1/2" becomes "Öltank-1-2".
    const auto byte = static_cast<unsigned char>(c);
    part += (std::isalnum(byte) || byte >= 0x80) ? c : '-';
  }
  return part;
}

} // namespace

TankDeleted DeleteTankKeepingEntries(Tankbuch& book, std::string_view tankName, std::int64_t now)
{
  const Fetched<LoadedLog> loaded = LoadDerived(book, tankName, now);
  if (!loaded)
    return {.deleted = false, .csvPath = {}, .error = loaded.error};
  const std::filesystem::path folder = std::filesystem::path(book.Path()).parent_path();
  std::string stamp = LocalIsoText(now).substr(0, 19); // 2026-12-26T08:30:00
  // Windows allows no colon in a file name, so 08:30:00 becomes 083000.
  stamp.erase(std::remove(stamp.begin(), stamp.end(), ':'), stamp.end());
  // Uses the stored name, as tankName may be empty for the default tank.
  const std::string stem = "tankbuch-" + FileNamePart(loaded.value->log.tank.name) + "-" + stamp;
  std::string path = (folder / (stem + ".csv")).string();
  std::error_code ignored;
  // symlink_status does not follow links, so a dangling link counts as a taken name too. While the
  // name is taken, -2, -3 and so on are tried. If the status cannot be read, exists yields false,
  // the loop ends, and the write below decides.
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(path, ignored)); ++n)
    path = (folder / (stem + "-" + std::to_string(n) + ".csv")).string();
  // Has to succeed before DeleteTank runs, since afterwards the entries can no longer be read from
  // the book.
  const WriteOutcome written = ExportLogCsv(path, *loaded.value);
  if (!written.written)
    return {.deleted = false,
            .csvPath = {},
            .error = "Die Einträge des Tanks ließen sich nicht nach " + QuotedText(path) +
                     " retten: " + written.reason + ". Der Tank bleibt."};
  const Saved deleted = book.DeleteTank(loaded.value->log.tank.id);
  // The CSV has been written by now, so its path is returned although the tank is still there.
  if (!deleted.saved)
    return {.deleted = false, .csvPath = path, .error = deleted.error};
  return {.deleted = true, .csvPath = path, .error = {}};
}

} // namespace pegulon
