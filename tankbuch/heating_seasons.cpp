// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/heating_seasons.h"

#include "tankbuch/report_numbers.h"
#include "tankbuch/season_tally.h"
#include "tankbuch/time_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace pegulon {

// Splits a tank's use into heating seasons and writes them as a text table or as JSON. The
// readings go one by one, in log order, into a SeasonTally that holds the running state and hands
// back the finished seasons. Both writers take that list as it is and compute no use themselves,
// so one pass can serve either form.
std::string SeasonName(int firstYear)
{
  // Two digits with a leading zero: 2026 gives 2026/27, 2008 gives 2008/09 and 1999 gives 1999/00.
  const int next = (firstYear + 1) % 100;
  return std::to_string(firstYear) + "/" + (next < 10 ? "0" : "") + std::to_string(next);
}

std::vector<HeatingSeason> HeatingSeasons(const TankLog& log, const DerivedLog& derived)
{
  SeasonTally tally(derived.model, derived.energyKwhPerLitre);
  // The time comes from the log and the values from derived, so the two lists must match index for
  // index.
  for (std::size_t i = 0; i < derived.readings.size(); ++i)
    tally.Reading(log.readings[i].reading.timeUtc, derived.readings[i]);
  return tally.Seasons();
}

namespace {

// Relies on the text beginning with a date ten characters wide.
std::string DateOnly(std::int64_t time) { return LocalDateTimeText(time).substr(0, 10); }

std::size_t Width(const std::string& text)
{
  // Counts UTF-8 characters by skipping continuation bytes (binary 10xxxxxx). "≈" and "–" take
  // three bytes but one column; with size() their cells would be padded two spaces short.
  std::size_t width = 0;
  for (const char c : text)
    width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return width;
}

} // namespace

std::string SeasonsAsText(const std::vector<HeatingSeason>& seasons, bool decimalPoint)
{
  if (seasons.empty())
    return {};
  using Row = std::array<std::string, 7>;
  // The titles are a row like the others, so they count towards the column widths.
  std::vector<Row> rows = {
      {"Heizperiode", "von", "bis", "Verbrauch [l]", "Kosten [EUR]", "Energie [kWh]", "witterungsbereinigt [l]"}};
  for (const HeatingSeason& season : seasons)
    rows.push_back({SeasonName(season.firstYear), DateOnly(season.from),
                    // The end of a season is midnight starting 1 July: the day before.
                    DateOnly(season.to - 1), RoundedText(season.litres, 0, decimalPoint),
                    season.cost ? (season.costEstimated ? "≈" : "") + RoundedText(*season.cost, 2, decimalPoint) : "–",
                    RoundedText(season.kwh, 0, decimalPoint),
                    season.weatherAdjusted ? RoundedText(*season.weatherAdjusted, 0, decimalPoint) : "–"});
  std::array<std::size_t, 7> widths{};
  for (const Row& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c)
      widths[c] = std::max(widths[c], Width(row[c]));
  std::string text = "Heizperioden:\n";
  for (const Row& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      // Cannot wrap below zero, since widths holds the maximum of the same Width over all rows.
      const std::string padding(widths[c] - Width(row[c]), ' ');
      // The season and its two dates are aligned left, the four quantities right.
      line += (c > 0 ? "  " : "") + (c < 3 ? row[c] + padding : padding + row[c]);
    }
    while (!line.empty() && line.back() == ' ')
      line.pop_back();
    text += line + "\n";
  }
  return text;
}

nlohmann::json SeasonsJson(const std::vector<HeatingSeason>& seasons)
{
  nlohmann::json list = nlohmann::json::array();
  for (const HeatingSeason& season : seasons) {
    // "bis_utc" is the exclusive end as stored, while the table shows the day before it.
    nlohmann::json json = {{"heizperiode", SeasonName(season.firstYear)},
                           {"von_utc", UtcIsoText(season.from)},
                           {"bis_utc", UtcIsoText(season.to)},
                           {"liter", Rounded15(season.litres)},
                           {"kwh", Rounded15(season.kwh)}};
    json["kosten_eur"] = season.cost ? nlohmann::json(Rounded15(*season.cost)) : nlohmann::json(nullptr);
    json["kosten_geschaetzt"] = season.cost && season.costEstimated;
    json["witterungsbereinigt_l"] =
        season.weatherAdjusted ? nlohmann::json(Rounded15(*season.weatherAdjusted)) : nlohmann::json(nullptr);
    list.push_back(std::move(json));
  }
  return list;
}

} // namespace pegulon
