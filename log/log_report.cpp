// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_report.h"

#include "log/forecast_text.h"
#include "log/report_numbers.h"
#include "log/time_text.h"

#include <nlohmann/json.hpp>

#include <array>

namespace pegulon {

namespace {

// Writes a tank's log as an aligned text table, as semicolon-separated lines or as one line of
// JSON. LinesInTimeOrder merges readings and deliveries into one sequence, and the three writers
// walk it. What was entered comes from the TankLog, what was computed from the DerivedLog, and the
// two are matched by index: derived.readings must have an entry for each reading, in the same
// order. A value that could not be computed becomes an empty field or a JSON null, so it cannot be
// mistaken for zero.
constexpr std::size_t Columns = 8;
using Row = std::array<std::string, Columns>;

// Characters, not bytes: "ä" is one column wide.
std::size_t Width(const std::string& text)
{
  // In UTF-8 the second and later bytes of a character have 10 as their top bits, so they are
  // skipped. "Höhe" is five bytes long and gives 4.
  std::size_t width = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
      ++width;
  return width;
}

// Quotes a text where the separator or a quote in it would break the line, and returns other text
// unchanged. Quotes inside are doubled: a"b;c becomes "a""b;c".
std::string CsvField(const std::string& text)
{
  if (text.find_first_of(";\"") == std::string::npos)
    return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"')
      quoted.push_back('"');
    quoted.push_back(c);
  }
  return quoted + "\"";
}

// An empty cell for a missing value, otherwise the value rounded to the given number of decimals.
std::string Optional(const std::optional<double>& value, int decimals, bool decimalPoint)
{
  return value ? RoundedText(*value, decimals, decimalPoint) : std::string();
}

// Like Optional, but through FullText and without a number of decimals, for the CSV lines that
// other programs read.
std::string OptionalFull(const std::optional<double>& value, bool decimalPoint)
{
  return value ? FullText(*value, decimalPoint) : std::string();
}

nlohmann::json OptionalJson(const std::optional<double>& value)
{
  // Both branches are spelled out as json, because a number and a null have no common type for the
  // conditional operator.
  return value ? nlohmann::json(Rounded15(*value)) : nlohmann::json(nullptr);
}

} // namespace

// Merges the two lists by time. Both must already be in ascending order, as this is one pass and
// no sort. With readings at 10 and 20 and deliveries at 10 and 30 the result is delivery 10,
// reading 10, reading 20, delivery 30. The index in a LogLine counts within its own list, so
// isDelivery must be looked at before it is used.
std::vector<LogLine> LinesInTimeOrder(const TankLog& log)
{
  std::vector<LogLine> lines;
  lines.reserve(log.readings.size() + log.deliveries.size());
  std::size_t reading = 0, delivery = 0;
  while (reading < log.readings.size() || delivery < log.deliveries.size()) {
    // The order of the conditions guards the access: once the readings are used up, the comparison
    // of times is not evaluated. At equal times the delivery goes first.
    const bool takeDelivery = delivery < log.deliveries.size() &&
                              (reading == log.readings.size() ||
                               log.deliveries[delivery].delivery.timeUtc <= log.readings[reading].reading.timeUtc);
    // The increment happens only in the branch taken, so one list advances per pass and the loop
    // comes to an end.
    lines.push_back(takeDelivery ? LogLine{.isDelivery = true, .index = delivery++}
                                 : LogLine{.isDelivery = false, .index = reading++});
  }
  return lines;
}

std::string LogAsText(const TankLog& log, const DerivedLog& derived, bool decimalPoint)
{
  const TankShape& shape = log.tank.shape;
  std::string text = "Tankbuch „" + log.tank.name + "“: D = " + FullText(shape.diameter, decimalPoint) +
                     " m, L = " + FullText(shape.length, decimalPoint) + " m, " + EndsTitle(shape.ends) + ", voll " +
                     Optional(derived.fullLitres, 0, decimalPoint) + " l, Reserve " +
                     RoundedText(derived.reserveLitres, 0, decimalPoint) + " l\n\n";
  // The headings are an ordinary first row, so they count towards the column widths and are padded
  // like the rest.
  std::vector<Row> rows = {
      {"Zeit", "Art", "Höhe [cm]", "Inhalt [l]", "Füllung [%]", "Verbrauch [l]", "Lieferung [l]", "Notiz"}};
  for (const LogLine& line : LinesInTimeOrder(log)) {
    if (line.isDelivery) {
      const DeliveryInput& d = log.deliveries[line.index].delivery;
      std::string note = d.note;
      // The table has no column for the price, so it goes in front of the note, with "; " between
      // them only if there is a note.
      if (d.pricePer100Litres)
        note = RoundedText(*d.pricePer100Litres, 2, decimalPoint) + " EUR/100 l" + (note.empty() ? "" : "; " + note);
      rows.push_back(
          {LocalDateTimeText(d.timeUtc), "Lieferung", "", "", "", "", RoundedText(d.litres, 0, decimalPoint), note});
    } else {
      const ReadingInput& r = log.readings[line.index].reading;
      const DerivedReading& content = derived.readings[line.index];
      // The table shows the fill height even for a reading taken from the top, so heights can be
      // compared down the column; the CSV keeps the height as measured. Without litres the note
      // says so first and then gives the user's own note.
      rows.push_back({LocalDateTimeText(r.timeUtc), r.fromTop ? "Peilung von oben" : "Peilung",
                      FullText(content.fillHeightCm, decimalPoint), Optional(content.litres, 1, decimalPoint),
                      Optional(content.percent, 1, decimalPoint), Optional(content.consumption, 1, decimalPoint), "",
                      content.litres ? r.note : "nicht berechenbar" + (r.note.empty() ? "" : "; " + r.note)});
    }
  }
  std::array<std::size_t, Columns> widths{};
  for (const Row& row : rows)
    for (std::size_t c = 0; c < Columns; ++c)
      widths[c] = std::max(widths[c], Width(row[c]));
  for (const Row& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < Columns; ++c) {
      // Cannot wrap below zero, because widths[c] is the largest width over these same rows. In a
      // column 9 wide, "85" gets 7 spaces.
      const std::string padding(widths[c] - Width(row[c]), ' ');
      // Time, kind and note are aligned left, the numbers right, so that their digits stand under
      // each other.
      const bool leftAligned = c < 2 || c == Columns - 1;
      if (c > 0)
        line += "  ";
      line += leftAligned ? row[c] + (c == Columns - 1 ? "" : padding) : padding + row[c];
    }
    // An empty note would leave the gap before the last column, and perhaps padding, at the end of
    // the line.
    while (!line.empty() && line.back() == ' ')
      line.pop_back();
    text += line + "\n";
  }
  text += "\n";
  text += ConsumptionLine("Verbrauch der letzten 30 Tage", derived.last30Days, decimalPoint);
  // Without a delivery the same figure is given under another title, which names the first reading
  // as its start.
  text += ConsumptionLine(derived.lastDelivery ? "Verbrauch seit der letzten Lieferung"
                                               : "Verbrauch seit der ersten Peilung",
                          derived.sinceLastDelivery, decimalPoint);
  return text;
}

// Both kinds of line have ten fields, and their order must match LogCsvHeading. Fields that do not
// apply stay empty but keep their semicolons; a delivery, for example, has two empty fields
// between its time and its litres.
std::string LogAsCsv(const TankLog& log, const DerivedLog& derived, bool decimalPoint)
{
  std::string csv = std::string(LogCsvHeading) + "\n";
  for (const LogLine& line : LinesInTimeOrder(log)) {
    if (line.isDelivery) {
      const DeliveryInput& d = log.deliveries[line.index].delivery;
      csv += "Lieferung;" + LocalIsoText(d.timeUtc) + ";;;" + FullText(d.litres, decimalPoint) + ";" +
             OptionalFull(d.pricePer100Litres, decimalPoint) + ";" + CsvField(d.note) + ";;;\n";
    } else {
      const ReadingInput& r = log.readings[line.index].reading;
      const DerivedReading& content = derived.readings[line.index];
      // The height is the one entered, with "ja" beside it if it was measured from the top; a
      // reader needs both to get the fill height.
      csv += "Peilung;" + LocalIsoText(r.timeUtc) + ";" + FullText(r.heightCm, decimalPoint) + ";" +
             (r.fromTop ? "ja" : "") + ";;;" + CsvField(r.note) + ";" + OptionalFull(content.litres, decimalPoint) +
             ";" + OptionalFull(content.percent, decimalPoint) + ";" + OptionalFull(content.consumption, decimalPoint) +
             "\n";
    }
  }
  return csv;
}

// Takes no decimalPoint, because JSON fixes how a number is written.
std::string LogAsJson(const TankLog& log, const DerivedLog& derived)
{
  const TankShape& shape = log.tank.shape;
  nlohmann::json tank = {{"name", log.tank.name},
                         {"d_m", shape.diameter},
                         {"l_m", shape.length},
                         {"boden", EndsName(shape.ends)},
                         {"voll_l", OptionalJson(derived.fullLitres)},
                         {"reserve_l", Rounded15(derived.reserveLitres)},
                         {"kwh_pro_l", OptionalJson(derived.energyKwhPerLitre)}};
  // Made an array explicitly, so that a log without entries gives [] and not null.
  nlohmann::json entries = nlohmann::json::array();
  for (const LogLine& line : LinesInTimeOrder(log)) {
    if (line.isDelivery) {
      const DeliveryEntry& entry = log.deliveries[line.index];
      entries.push_back({{"art", "lieferung"},
                         {"id", entry.id},
                         {"zeit_utc", UtcIsoText(entry.delivery.timeUtc)},
                         {"liter", entry.delivery.litres},
                         {"preis_eur_pro_100l", OptionalJson(entry.delivery.pricePer100Litres)},
                         {"notiz", entry.delivery.note}});
    } else {
      const ReadingEntry& entry = log.readings[line.index];
      const DerivedReading& content = derived.readings[line.index];
      entries.push_back({{"art", "peilung"},
                         {"id", entry.id},
                         {"zeit_utc", UtcIsoText(entry.reading.timeUtc)},
                         {"hoehe_cm", entry.reading.heightCm},
                         {"von_oben", entry.reading.fromTop},
                         {"fuellhoehe_cm", Rounded15(content.fillHeightCm)},
                         {"liter", OptionalJson(content.litres)},
                         {"prozent", OptionalJson(content.percent)},
                         {"verbrauch_l", OptionalJson(content.consumption)},
                         {"kosten_eur", OptionalJson(content.cost)},
                         {"notiz", entry.reading.note}});
    }
  }
  const nlohmann::json json = {{"tank", tank},
                               {"eintraege", entries},
                               {"verbrauch_30_tage", ConsumptionJson(derived.last30Days)},
                               {"verbrauch_seit_lieferung", ConsumptionJson(derived.sinceLastDelivery)}};
  // Written on one line, with umlauts kept as they are. The replace handler puts a substitute
  // character where a name or note is not valid UTF-8; the default handler would throw.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace pegulon
