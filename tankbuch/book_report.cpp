// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/book_report.h"

#include "tankbuch/forecast_text.h"
#include "tankbuch/heating_seasons.h"
#include "tankbuch/report_numbers.h"
#include "tankbuch/season_tally.h"
#include "tankbuch/tank_content.h"
#include "tankbuch/time_text.h"
#include "text/csv_cell.h"
#include "text/outside_text.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>

namespace pegulon {

namespace {

// Writes a tank's log or forecast to a sink as text, CSV or JSON. WriteListing picks the writer,
// which draws entries one at a time from an EntrySource and passes them to a Walk. The Walk
// derives each reading from what came before and adds up seasons and consumptions, so these totals
// are ready only after the last entry. Output gathers the text and sends it on in pieces. A writer
// returns an empty string when done, the source's error, or "-" when the sink refused. The LogAs
// functions take the same way with a string as the sink.
constexpr std::size_t Columns = 8;
using Row = std::array<std::string, Columns>;
using Widths = std::array<std::size_t, Columns>;

// Characters, not bytes: "ä" is one column wide.
std::size_t Width(const std::string& text)
{
  std::size_t width = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: "Höhe" has 5 bytes and a
  // width of 4.
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
      ++width;
  return width;
}

std::string Optional(const std::optional<double>& value, int decimals, bool decimalPoint)
{
  return value ? RoundedText(*value, decimals, decimalPoint) : std::string();
}

std::string OptionalFull(const std::optional<double>& value, bool decimalPoint)
{
  return value ? FullText(*value, decimalPoint) : std::string();
}

// No control characters, nothing beyond ASCII: written into JSON as it is.
bool IsPlainAscii(const std::string& text)
{
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
      return false;
  return true;
}

// What a person should know about a reading, before its note.
std::string ReadingRemark(const DerivedReading& content, const std::string& note)
{
  // A content that cannot be computed outranks a missing delivery. The remark goes before the
  // note, as in "Lieferung fehlt?; note".
  const char* remark = !content.litres ? "nicht berechenbar" : content.missingDelivery ? "Lieferung fehlt?" : nullptr;
  if (!remark)
    return note;
  return remark + (note.empty() ? std::string() : "; " + note);
}

// Gathers the output into pieces of some size for the sink, and remembers a
// refusal, after which nothing more is sent.
class Output {
public:
  static constexpr std::size_t Piece = 64 * 1024;
  // Reserves more than one piece, because the append that reaches the limit usually runs past it.
  // There is no flush on destruction, so a writer has to end with Finished or the last piece is
  // lost.
  explicit Output(const ByteSink& sink) : sink_(sink) { buffer_.reserve(Piece + 4096); }
  Output& operator+=(std::string_view text)
  {
    buffer_ += text;
    if (buffer_.size() >= Piece)
      Flush();
    return *this;
  }
  Output& operator+=(char c)
  {
    // Does not check the size; the next text appended or the final Flush sends what has gathered.
    buffer_ += c;
    return *this;
  }
  bool Flush()
  {
    // After a refusal the sink is not called again, but the buffer is still emptied, so a writer
    // that goes on for a while does not pile up text. The result stays false from then on.
    if (!refused_ && !buffer_.empty())
      refused_ = !sink_(buffer_);
    buffer_.clear();
    return !refused_;
  }
  bool Refused() const { return refused_; }

private:
  // Held by reference, as is the basis in Walk: both must outlive the object, which they do as
  // parameters of the running call.
  const ByteSink& sink_;
  std::string buffer_;
  bool refused_ = false;
};

// One way through the entries: each reading derived from the one before,
// the seasons and the two consumptions added up on the way.
class Walk {
public:
  // Without now there is no 30-day window: its start is then computed from 0, and tallied_ keeps
  // the result from being used. Without a last delivery the second tally starts at INT64_MIN and
  // so takes in the whole log.
  Walk(const ListingBasis& basis, std::optional<std::int64_t> now)
      : basis_(basis), deriver_(basis.head), seasons_(basis.summary.model, basis.summary.energyKwhPerLitre),
        last30Days_(now.value_or(0) - 30 * SecondsPerDay),
        sinceDelivery_(basis.summary.lastDelivery.value_or(INT64_MIN)), tallied_(now.has_value())
  {
  }
  // The reading's derived values, or nothing for a delivery.
  std::optional<DerivedReading> Take(const LogEntry& entry)
  {
    // Entries have to come in time order and once each, since the deriver carries its state from
    // one to the next. A delivery only changes that state, so that the next reading can take it
    // into account.
    if (entry.delivery) {
      deriver_.Delivery(entry.delivery->delivery);
      return std::nullopt;
    }
    const std::int64_t time = entry.reading->reading.timeUtc;
    DerivedReading derived = deriver_.Reading(*entry.reading);
    seasons_.Reading(time, derived);
    last30Days_.Reading(time, derived);
    sinceDelivery_.Reading(time, derived);
    // Overwritten by each later reading with a content, so the newest one remains; a last reading
    // without a content does not displace it.
    if (derived.litres)
      lastWithContent_ = {*entry.reading, derived};
    return derived;
  }
  std::vector<HeatingSeason> Seasons() const { return seasons_.Seasons(); }
  // The summary with the consumptions found on the way.
  DerivedLog Summary() const
  {
    DerivedLog summary = basis_.summary;
    // Without now the consumptions already in the basis stay, which is how InMemory gets the
    // caller's own figures through.
    if (tallied_) {
      summary.last30Days = last30Days_.Result(summary.energyKwhPerLitre);
      summary.sinceLastDelivery = sinceDelivery_.Result(summary.energyKwhPerLitre);
    }
    return summary;
  }
  // The last reading with a content, with what was derived for it.
  const std::optional<std::pair<ReadingEntry, DerivedReading>>& LastWithContent() const { return lastWithContent_; }

private:
  const ListingBasis& basis_;
  ReadingDeriver deriver_;
  SeasonTally seasons_;
  ConsumptionTally last30Days_;
  ConsumptionTally sinceDelivery_;
  bool tallied_ = false;
  std::optional<std::pair<ReadingEntry, DerivedReading>> lastWithContent_;
};

// Empty where the entries came to their end, else the reason.
std::string Finished(const EntrySource& entries, Output& out)
{
  // Asked before the flush, so the rest of the buffer is not sent after a failed read. Pieces sent
  // earlier are already out, and the caller has to go by the returned reason.
  if (!entries.Error().empty())
    return entries.Error();
  return out.Flush() ? std::string() : std::string("-");
}

Row TextRow(const LogEntry& entry, const std::optional<DerivedReading>& derived, bool decimalPoint)
{
  if (entry.delivery) {
    const DeliveryInput& d = entry.delivery->delivery;
    // A note stored before controls were refused is shown escaped.
    std::string note = EscapedText(d.note);
    // The table has no price column, so the price leads the note: "95,00 EUR/100 l; note".
    if (d.pricePer100Litres)
      note = RoundedText(*d.pricePer100Litres, 2, decimalPoint) + " EUR/100 l" + (note.empty() ? "" : "; " + note);
    return {LocalDateTimeText(d.timeUtc), "Lieferung", "", "", "", "", RoundedText(d.litres, 0, decimalPoint), note};
  }
  // From here on derived must hold a value; both callers pass the result of deriving this same
  // reading.
  const ReadingInput& r = entry.reading->reading;
  return {LocalDateTimeText(r.timeUtc),
          r.fromTop ? "Peilung von oben" : "Peilung",
          FullText(derived->fillHeightCm, decimalPoint),
          Optional(derived->litres, 1, decimalPoint),
          Optional(derived->percent, 1, decimalPoint),
          Optional(derived->consumption, 1, decimalPoint),
          "",
          ReadingRemark(*derived, EscapedText(r.note))};
}

void AppendRow(Output& out, const Row& row, const Widths& widths)
{
  std::string line;
  for (std::size_t c = 0; c < Columns; ++c) {
    // A row a writer added after the widths were measured may be wider.
    const std::size_t width = Width(row[c]);
    // The comparison keeps the unsigned subtraction from wrapping round to a huge padding. Such a
    // wider row merely sticks out of its column.
    const std::string padding(widths[c] > width ? widths[c] - width : 0, ' ');
    // Time, kind and note are set to the left, the numbers between them to the right so that their
    // digits line up.
    const bool leftAligned = c < 2 || c == Columns - 1;
    if (c > 0)
      line += "  ";
    line += leftAligned ? row[c] + (c == Columns - 1 ? "" : padding) : padding + row[c];
  }
  while (!line.empty() && line.back() == ' ')
    line.pop_back();
  out += line;
  out += '\n';
}

const Row TextHeading = {"Zeit",        "Art",           "Höhe [cm]",     "Inhalt [l]",
                         "Füllung [%]", "Verbrauch [l]", "Lieferung [l]", "Notiz"};

// The table is aligned to its widest cells: one way through the entries
// measures them, a second writes.
std::string WriteText(EntrySource& entries, const ListingBasis& basis, std::optional<std::int64_t> now,
                      bool decimalPoint, Output& out)
{
  Widths widths{};
  const auto widen = [&](const Row& row) {
    // The last column is left out and its width stays 0: nothing follows the note, so one long
    // note does not widen the other lines.
    for (std::size_t c = 0; c + 1 < Columns; ++c)
      widths[c] = std::max(widths[c], Width(row[c]));
  };
  widen(TextHeading);
  {
    // The cells hold derived values, so measuring needs a full derivation too. It has a deriver of
    // its own, because the Walk below must start afresh from the first entry. Nothing is sent in
    // this pass, so a read error found here leaves the sink untouched.
    ReadingDeriver deriver(basis.head);
    while (const std::optional<LogEntry> entry = entries.Next()) {
      std::optional<DerivedReading> derived;
      if (entry->delivery)
        deriver.Delivery(entry->delivery->delivery);
      else
        derived = deriver.Reading(*entry->reading);
      widen(TextRow(*entry, derived, decimalPoint));
    }
    if (!entries.Error().empty())
      return entries.Error();
  }
  // The first pass used up the entries; without this the table would have a heading and no rows.
  entries.Rewind();
  const TankLog& head = basis.head;
  out += "Tankbuch " + QuotedText(head.tank.name) + ": " +
         TankMeasuresText(head.tank.shape, head.tank.chart, decimalPoint) + ", voll " +
         Optional(basis.summary.fullLitres, 0, decimalPoint) + " l, Reserve " +
         RoundedText(basis.summary.reserveLitres, 0, decimalPoint) + " l\n\n";
  AppendRow(out, TextHeading, widths);
  Walk walk(basis, now);
  while (const std::optional<LogEntry> entry = entries.Next()) {
    AppendRow(out, TextRow(*entry, walk.Take(*entry), decimalPoint), widths);
    if (out.Refused())
      return "-";
  }
  if (!entries.Error().empty())
    return entries.Error();
  out += "\n";
  out += ConsumptionLines(walk.Summary(), decimalPoint);
  if (const std::string seasons = SeasonsAsText(walk.Seasons(), decimalPoint); !seasons.empty())
    out += "\n" + seasons;
  return Finished(entries, out);
}

std::string WriteCsv(EntrySource& entries, const ListingBasis& basis, bool decimalPoint, Output& out)
{
  out += LogCsvHeading;
  out += '\n';
  // The CSV shows no 30-day figure and none since the last delivery, so the Walk gets no now and
  // serves for the readings and the seasons.
  Walk walk(basis, std::nullopt);
  while (const std::optional<LogEntry> entry = entries.Next()) {
    const std::optional<DerivedReading> content = walk.Take(*entry);
    // Every kind of row has 13 cells, that is 12 semicolons, and the first seven are the ones the
    // import reads. Litres consumed stand in the tenth cell for readings and seasons alike. A
    // change to one row's semicolons has to be made in the others and in the import.
    if (entry->delivery) {
      const DeliveryInput& d = entry->delivery->delivery;
      out += "Lieferung;" + LocalIsoText(d.timeUtc) + ";;;" + FullText(d.litres, decimalPoint) + ";" +
             OptionalFull(d.pricePer100Litres, decimalPoint) + ";" + CsvTextCell(EscapedText(d.note)) + ";;;;;;\n";
    } else {
      const ReadingInput& r = entry->reading->reading;
      out += "Peilung;" + LocalIsoText(r.timeUtc) + ";" + FullText(r.heightCm, decimalPoint) + ";" +
             (r.fromTop ? "ja" : "") + ";;;" + CsvTextCell(EscapedText(r.note)) + ";" +
             OptionalFull(content->litres, decimalPoint) + ";" + OptionalFull(content->percent, decimalPoint) + ";" +
             OptionalFull(content->consumption, decimalPoint) + ";;;\n";
    }
    if (out.Refused())
      return "-";
  }
  if (!entries.Error().empty())
    return entries.Error();
  // The seasons after the entries; the import passes over them.
  for (const HeatingSeason& season : walk.Seasons())
    out += "Heizperiode;" + LocalIsoText(season.from) + ";;;;;" + SeasonName(season.firstYear) + " bis " +
           LocalIsoText(season.to) + ";;;" + FullText(season.litres, decimalPoint) + ";" +
           OptionalFull(season.cost, decimalPoint) + ";" + FullText(season.kwh, decimalPoint) + ";" +
           OptionalFull(season.weatherAdjusted, decimalPoint) + "\n";
  return Finished(entries, out);
}

// Written by hand rather than as one nlohmann tree: ten years of hourly
// readings took 1,7 s as a tree, and a script waits for it.
void AppendNumber(std::string& out, std::optional<double> value)
{
  // JSON has no NaN and no infinity, so these become null just like a missing value.
  if (!value || !std::isfinite(*value)) {
    out += "null";
    return;
  }
  // to_chars writes the shortest form that reads back as the same double, with a point whatever
  // the locale. That takes at most 24 characters, so the buffer is large enough and the error code
  // needs no look.
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, Rounded15(*value));
  out.append(buffer, written.ptr);
}

void AppendText(std::string& out, const std::string& text)
{
  // Plain ASCII without quotes or backslashes needs no escaping and skips the library, which saves
  // time on long logs. Other texts go through nlohmann, where the replace handler puts U+FFFD for
  // invalid UTF-8 instead of throwing.
  if (text.find_first_of("\"\\") == std::string::npos && IsPlainAscii(text)) {
    out += '"';
    out += text;
    out += '"';
    return;
  }
  // A text with controls (a note stored before they were refused) is
  // written all in \u escapes: the same text, and nothing of it raw.
  out += nlohmann::json(text).dump(-1, ' ', NeedsEscaping(text), nlohmann::json::error_handler_t::replace);
}

std::string TankJson(const ListingBasis& basis)
{
  const TankLog& log = basis.head;
  const DerivedLog& derived = basis.summary;
  const TankShape& shape = log.tank.shape;
  // The text ends inside the open array "eintraege"; WriteJson closes both the array and the outer
  // object after the last entry.
  std::string out = "{\"tank\":{\"name\":";
  AppendText(out, log.tank.name);
  // What a tank does not have is null: a chart tank no measures, a sphere
  // no length and no ends.
  const bool measured = !log.tank.chart;
  const bool sphere = shape.form == TankForm::Sphere;
  // Both helpers write the comma before their key, so they can be used only after a first member,
  // here the name.
  const auto number = [&](const char* key, std::optional<double> value) {
    out += std::string(",\"") + key + "\":";
    AppendNumber(out, value);
  };
  const auto text = [&](const char* key, std::optional<std::string> value) {
    out += std::string(",\"") + key + "\":";
    if (value)
      AppendText(out, *value);
    else
      out += "null";
  };
  number("d_m", measured ? std::optional(shape.diameter) : std::nullopt);
  number("l_m", measured && !sphere ? std::optional(shape.length) : std::nullopt);
  text("boden", measured && !sphere ? std::optional(EndsName(shape.ends)) : std::nullopt);
  text("form", measured ? std::optional(FormName(shape.form)) : std::nullopt);
  out += ",\"anzahl\":" + std::to_string(shape.count);
  // Only a tank without measures has its chart read, so the optional is not dereferenced when
  // empty.
  text("tabelle", measured ? std::nullopt : std::optional(log.tank.chart->source));
  out += ",\"voll_l\":";
  AppendNumber(out, derived.fullLitres);
  out += ",\"reserve_l\":";
  AppendNumber(out, derived.reserveLitres);
  out += ",\"kwh_pro_l\":";
  AppendNumber(out, derived.energyKwhPerLitre);
  out += "},\"eintraege\":[";
  return out;
}

std::string EntryJson(const LogEntry& entry, const std::optional<DerivedReading>& content)
{
  // Returns the members without braces, which WriteJson puts round them. Times are in UTC here,
  // while the table and the CSV use local time.
  std::string out;
  if (entry.delivery) {
    const DeliveryEntry& d = *entry.delivery;
    out += "\"art\":\"lieferung\",\"id\":" + std::to_string(d.id) + ",\"zeit_utc\":\"" +
           UtcIsoText(d.delivery.timeUtc) + "\",\"liter\":";
    AppendNumber(out, d.delivery.litres);
    out += ",\"preis_eur_pro_100l\":";
    AppendNumber(out, d.delivery.pricePer100Litres);
    out += ",\"notiz\":";
    AppendText(out, d.delivery.note);
    return out;
  }
  const ReadingEntry& r = *entry.reading;
  out += "\"art\":\"peilung\",\"id\":" + std::to_string(r.id) + ",\"zeit_utc\":\"" + UtcIsoText(r.reading.timeUtc) +
         "\",\"hoehe_cm\":";
  AppendNumber(out, r.reading.heightCm);
  out += r.reading.fromTop ? ",\"von_oben\":true" : ",\"von_oben\":false";
  out += ",\"fuellhoehe_cm\":";
  AppendNumber(out, content->fillHeightCm);
  out += ",\"liter\":";
  AppendNumber(out, content->litres);
  out += ",\"prozent\":";
  AppendNumber(out, content->percent);
  out += ",\"verbrauch_l\":";
  AppendNumber(out, content->consumption);
  out += ",\"kosten_eur\":";
  AppendNumber(out, content->cost);
  out += content->missingDelivery ? ",\"lieferung_fehlt\":true" : ",\"lieferung_fehlt\":false";
  out += ",\"notiz\":";
  AppendText(out, r.reading.note);
  return out;
}

std::string WriteJson(EntrySource& entries, const ListingBasis& basis, std::optional<std::int64_t> now, Output& out)
{
  out += TankJson(basis);
  Walk walk(basis, now);
  bool first = true;
  while (const std::optional<LogEntry> entry = entries.Next()) {
    // The comma goes before each entry but the first, so an empty log gives a valid empty array.
    out += first ? "{" : ",{";
    first = false;
    out += EntryJson(*entry, walk.Take(*entry));
    out += '}';
    // Stops reading as soon as the sink refuses. What was sent up to then is unfinished JSON, as
    // it is after a read error.
    if (out.Refused())
      return "-";
  }
  if (!entries.Error().empty())
    return entries.Error();
  // Taken after the loop, when the tallies have seen all entries.
  const DerivedLog summary = walk.Summary();
  out += "],\"verbrauch_30_tage\":" + ConsumptionJson(summary.last30Days).dump() +
         ",\"verbrauch_seit_lieferung\":" + ConsumptionJson(summary.sinceLastDelivery).dump() +
         ",\"heizperioden\":" + SeasonsJson(walk.Seasons()).dump() + "}\n";
  return Finished(entries, out);
}

// The forecast tells the seasons and the consumptions, found on one way
// through the entries, and the newest reading with a content.
std::string WriteForecast(EntrySource& entries, const ListingBasis& basis, std::optional<std::int64_t> now, bool json,
                          bool decimalPoint, Output& out)
{
  Walk walk(basis, now);
  // Only the Walk's state counts here, so the derived values are dropped. No output is made before
  // the last entry, and a read error therefore sends nothing.
  while (const std::optional<LogEntry> entry = entries.Next())
    walk.Take(*entry);
  if (!entries.Error().empty())
    return entries.Error();
  TankLog log{.tank = basis.head.tank,
              .readings = {},
              .deliveries = basis.head.deliveries,
              .degreeDays = {},
              .olderCharts = {}};
  DerivedLog summary = walk.Summary();
  // The reading and its derived values are added together, so that they belong to each other in
  // the two lists. If no reading has a content, neither list gets one.
  if (walk.LastWithContent()) {
    log.readings.push_back(walk.LastWithContent()->first);
    summary.readings.push_back(walk.LastWithContent()->second);
  }
  out +=
      json ? ForecastAsJson(log, summary, walk.Seasons()) : ForecastAsText(log, summary, walk.Seasons(), decimalPoint);
  return Finished(entries, out);
}

} // namespace

std::vector<LogLine> LinesInTimeOrder(const TankLog& log)
{
  std::vector<LogLine> lines;
  lines.reserve(log.readings.size() + log.deliveries.size());
  std::size_t reading = 0, delivery = 0;
  while (reading < log.readings.size() || delivery < log.deliveries.size()) {
    // Merges two lists that must each be in time order already. At equal times the delivery goes
    // first: readings at 100 and 200 with a delivery at 100 give delivery 0, reading 0, reading 1.
    // The size checks come first, so neither list is read past its end.
    const bool takeDelivery = delivery < log.deliveries.size() &&
                              (reading == log.readings.size() ||
                               log.deliveries[delivery].delivery.timeUtc <= log.readings[reading].reading.timeUtc);
    lines.push_back(takeDelivery ? LogLine{.isDelivery = true, .index = delivery++}
                                 : LogLine{.isDelivery = false, .index = reading++});
  }
  return lines;
}

std::string WriteListing(ListingKind kind, EntrySource& entries, const ListingBasis& basis,
                         std::optional<std::int64_t> now, bool decimalPoint, const ByteSink& sink)
{
  Output out(sink);
  switch (kind) {
  case ListingKind::Text:
    return WriteText(entries, basis, now, decimalPoint, out);
  case ListingKind::Csv:
    return WriteCsv(entries, basis, decimalPoint, out);
  case ListingKind::Json:
    return WriteJson(entries, basis, now, out);
  case ListingKind::ForecastText:
    return WriteForecast(entries, basis, now, false, decimalPoint, out);
  // Leaves the switch for the return below, so the function also returns a value for a kind
  // outside the enumeration.
  case ListingKind::ForecastJson:
    break;
  }
  return WriteForecast(entries, basis, now, true, decimalPoint, out);
}

namespace {

std::string InMemory(ListingKind kind, const TankLog& log, const DerivedLog& derived, bool decimalPoint)
{
  ListingBasis basis = BasisOf(log, derived);
  // No now is passed on, so the Walk does not work out these two itself; the figures already
  // derived have to be put into the basis.
  basis.summary.last30Days = derived.last30Days;
  basis.summary.sinceLastDelivery = derived.sinceLastDelivery;
  LogEntries entries(log);
  std::string text;
  WriteListing(kind, entries, basis, std::nullopt, decimalPoint, [&](std::string_view piece) {
    text += piece;
    return true;
  });
  return text;
}

} // namespace

std::string LogAsText(const TankLog& log, const DerivedLog& derived, bool decimalPoint)
{
  return InMemory(ListingKind::Text, log, derived, decimalPoint);
}

std::string LogAsCsv(const TankLog& log, const DerivedLog& derived, bool decimalPoint)
{
  return InMemory(ListingKind::Csv, log, derived, decimalPoint);
}

std::string LogAsJson(const TankLog& log, const DerivedLog& derived)
{
  // The last argument has no effect: WriteJson takes no decimalPoint, since JSON numbers are
  // written with a point.
  return InMemory(ListingKind::Json, log, derived, false);
}

} // namespace pegulon
