// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/book_report.h"

#include "tankbuch/forecast_text.h"
#include "tankbuch/heating_seasons.h"
#include "tankbuch/report_numbers.h"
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

constexpr std::size_t Columns = 8;
using Row = std::array<std::string, Columns>;

// Characters, not bytes: "ä" is one column wide.
std::size_t Width(const std::string& text)
{
  std::size_t width = 0;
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
  const char* remark = !content.litres ? "nicht berechenbar" : content.missingDelivery ? "Lieferung fehlt?" : nullptr;
  if (!remark)
    return note;
  return remark + (note.empty() ? std::string() : "; " + note);
}

} // namespace

std::vector<LogLine> LinesInTimeOrder(const TankLog& log)
{
  std::vector<LogLine> lines;
  lines.reserve(log.readings.size() + log.deliveries.size());
  std::size_t reading = 0, delivery = 0;
  while (reading < log.readings.size() || delivery < log.deliveries.size()) {
    const bool takeDelivery = delivery < log.deliveries.size() &&
                              (reading == log.readings.size() ||
                               log.deliveries[delivery].delivery.timeUtc <= log.readings[reading].reading.timeUtc);
    lines.push_back(takeDelivery ? LogLine{.isDelivery = true, .index = delivery++}
                                 : LogLine{.isDelivery = false, .index = reading++});
  }
  return lines;
}

std::string LogAsText(const TankLog& log, const DerivedLog& derived, bool decimalPoint)
{
  std::string text = "Tankbuch " + QuotedText(log.tank.name) + ": " +
                     TankMeasuresText(log.tank.shape, log.tank.chart, decimalPoint) + ", voll " +
                     Optional(derived.fullLitres, 0, decimalPoint) + " l, Reserve " +
                     RoundedText(derived.reserveLitres, 0, decimalPoint) + " l\n\n";
  std::vector<Row> rows = {
      {"Zeit", "Art", "Höhe [cm]", "Inhalt [l]", "Füllung [%]", "Verbrauch [l]", "Lieferung [l]", "Notiz"}};
  for (const LogLine& line : LinesInTimeOrder(log)) {
    if (line.isDelivery) {
      const DeliveryInput& d = log.deliveries[line.index].delivery;
      // A note stored before controls were refused is shown escaped.
      std::string note = EscapedText(d.note);
      if (d.pricePer100Litres)
        note = RoundedText(*d.pricePer100Litres, 2, decimalPoint) + " EUR/100 l" + (note.empty() ? "" : "; " + note);
      rows.push_back(
          {LocalDateTimeText(d.timeUtc), "Lieferung", "", "", "", "", RoundedText(d.litres, 0, decimalPoint), note});
    } else {
      const ReadingInput& r = log.readings[line.index].reading;
      const DerivedReading& content = derived.readings[line.index];
      rows.push_back({LocalDateTimeText(r.timeUtc), r.fromTop ? "Peilung von oben" : "Peilung",
                      FullText(content.fillHeightCm, decimalPoint), Optional(content.litres, 1, decimalPoint),
                      Optional(content.percent, 1, decimalPoint), Optional(content.consumption, 1, decimalPoint), "",
                      ReadingRemark(content, EscapedText(r.note))});
    }
  }
  std::array<std::size_t, Columns> widths{};
  for (const Row& row : rows)
    for (std::size_t c = 0; c < Columns; ++c)
      widths[c] = std::max(widths[c], Width(row[c]));
  for (const Row& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < Columns; ++c) {
      const std::string padding(widths[c] - Width(row[c]), ' ');
      const bool leftAligned = c < 2 || c == Columns - 1;
      if (c > 0)
        line += "  ";
      line += leftAligned ? row[c] + (c == Columns - 1 ? "" : padding) : padding + row[c];
    }
    while (!line.empty() && line.back() == ' ')
      line.pop_back();
    text += line + "\n";
  }
  text += "\n";
  text += ConsumptionLines(derived, decimalPoint);
  if (const std::string seasons = SeasonsAsText(HeatingSeasons(log, derived), decimalPoint); !seasons.empty())
    text += "\n" + seasons;
  return text;
}

std::string LogAsCsv(const TankLog& log, const DerivedLog& derived, bool decimalPoint)
{
  std::string csv = std::string(LogCsvHeading) + "\n";
  for (const LogLine& line : LinesInTimeOrder(log)) {
    if (line.isDelivery) {
      const DeliveryInput& d = log.deliveries[line.index].delivery;
      csv += "Lieferung;" + LocalIsoText(d.timeUtc) + ";;;" + FullText(d.litres, decimalPoint) + ";" +
             OptionalFull(d.pricePer100Litres, decimalPoint) + ";" + CsvTextCell(EscapedText(d.note)) + ";;;;;;\n";
    } else {
      const ReadingInput& r = log.readings[line.index].reading;
      const DerivedReading& content = derived.readings[line.index];
      csv += "Peilung;" + LocalIsoText(r.timeUtc) + ";" + FullText(r.heightCm, decimalPoint) + ";" +
             (r.fromTop ? "ja" : "") + ";;;" + CsvTextCell(EscapedText(r.note)) + ";" +
             OptionalFull(content.litres, decimalPoint) + ";" + OptionalFull(content.percent, decimalPoint) + ";" +
             OptionalFull(content.consumption, decimalPoint) + ";;;\n";
    }
  }
  // The seasons after the entries; the import passes over them.
  for (const HeatingSeason& season : HeatingSeasons(log, derived))
    csv += "Heizperiode;" + LocalIsoText(season.from) + ";;;;;" + SeasonName(season.firstYear) + " bis " +
           LocalIsoText(season.to) + ";;;" + FullText(season.litres, decimalPoint) + ";" +
           OptionalFull(season.cost, decimalPoint) + ";" + FullText(season.kwh, decimalPoint) + ";" +
           OptionalFull(season.weatherAdjusted, decimalPoint) + "\n";
  return csv;
}

namespace {

// Written by hand rather than as one nlohmann tree: ten years of hourly
// readings took 1,7 s as a tree, and a script waits for it.
void AppendNumber(std::string& out, std::optional<double> value)
{
  if (!value || !std::isfinite(*value)) {
    out += "null";
    return;
  }
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, Rounded15(*value));
  out.append(buffer, written.ptr);
}

void AppendText(std::string& out, const std::string& text)
{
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

} // namespace

std::string LogAsJson(const TankLog& log, const DerivedLog& derived)
{
  const TankShape& shape = log.tank.shape;
  std::string out = "{\"tank\":{\"name\":";
  AppendText(out, log.tank.name);
  // What a tank does not have is null: a chart tank no measures, a sphere
  // no length and no ends.
  const bool measured = !log.tank.chart;
  const bool sphere = shape.form == TankForm::Sphere;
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
  text("tabelle", measured ? std::nullopt : std::optional(log.tank.chart->source));
  out += ",\"voll_l\":";
  AppendNumber(out, derived.fullLitres);
  out += ",\"reserve_l\":";
  AppendNumber(out, derived.reserveLitres);
  out += ",\"kwh_pro_l\":";
  AppendNumber(out, derived.energyKwhPerLitre);
  out += "},\"eintraege\":[";
  bool first = true;
  for (const LogLine& line : LinesInTimeOrder(log)) {
    out += first ? "{" : ",{";
    first = false;
    if (line.isDelivery) {
      const DeliveryEntry& entry = log.deliveries[line.index];
      out += "\"art\":\"lieferung\",\"id\":" + std::to_string(entry.id) + ",\"zeit_utc\":\"" +
             UtcIsoText(entry.delivery.timeUtc) + "\",\"liter\":";
      AppendNumber(out, entry.delivery.litres);
      out += ",\"preis_eur_pro_100l\":";
      AppendNumber(out, entry.delivery.pricePer100Litres);
      out += ",\"notiz\":";
      AppendText(out, entry.delivery.note);
    } else {
      const ReadingEntry& entry = log.readings[line.index];
      const DerivedReading& content = derived.readings[line.index];
      out += "\"art\":\"peilung\",\"id\":" + std::to_string(entry.id) + ",\"zeit_utc\":\"" +
             UtcIsoText(entry.reading.timeUtc) + "\",\"hoehe_cm\":";
      AppendNumber(out, entry.reading.heightCm);
      out += entry.reading.fromTop ? ",\"von_oben\":true" : ",\"von_oben\":false";
      out += ",\"fuellhoehe_cm\":";
      AppendNumber(out, content.fillHeightCm);
      out += ",\"liter\":";
      AppendNumber(out, content.litres);
      out += ",\"prozent\":";
      AppendNumber(out, content.percent);
      out += ",\"verbrauch_l\":";
      AppendNumber(out, content.consumption);
      out += ",\"kosten_eur\":";
      AppendNumber(out, content.cost);
      out += content.missingDelivery ? ",\"lieferung_fehlt\":true" : ",\"lieferung_fehlt\":false";
      out += ",\"notiz\":";
      AppendText(out, entry.reading.note);
    }
    out += "}";
  }
  out += "],\"verbrauch_30_tage\":" + ConsumptionJson(derived.last30Days).dump() +
         ",\"verbrauch_seit_lieferung\":" + ConsumptionJson(derived.sinceLastDelivery).dump() +
         ",\"heizperioden\":" + SeasonsJson(HeatingSeasons(log, derived)).dump() + "}\n";
  return out;
}

} // namespace pegulon
