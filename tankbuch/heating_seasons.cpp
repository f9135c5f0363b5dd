// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/heating_seasons.h"

#include "tankbuch/report_numbers.h"
#include "tankbuch/time_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <ctime>
#include <deque>

namespace pegulon {

namespace {

// The season a time lies in, by local time, and when the next begins.
int SeasonOf(std::int64_t time)
{
  const auto t = static_cast<std::time_t>(time);
  std::tm parts{};
  localtime_r(&t, &parts);
  return parts.tm_mon >= 6 ? parts.tm_year + 1900 : parts.tm_year + 1899;
}

std::int64_t SeasonStart(int firstYear)
{
  std::tm parts{};
  parts.tm_year = firstYear - 1900;
  parts.tm_mon = 6;
  parts.tm_mday = 1;
  parts.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&parts));
}

// A summer alone tells too little of the heating to scale it to a year.
constexpr double LeastSharesToAdjust = 100.0;

struct Tally {
  HeatingSeason season;
  bool costKnown = true;
  double days = 0.0;
  double shares = 0.0;
};

} // namespace

std::string SeasonName(int firstYear)
{
  const int next = (firstYear + 1) % 100;
  return std::to_string(firstYear) + "/" + (next < 10 ? "0" : "") + std::to_string(next);
}

std::vector<HeatingSeason> HeatingSeasons(const TankLog& log, const DerivedLog& derived)
{
  const double kwhPerLitre = derived.energyKwhPerLitre.value_or(HeatingOilKwhPerLitre);
  const ForecastModel& model = derived.model;
  std::vector<Tally> tallies;
  const auto tallyOf = [&](int firstYear) -> Tally& {
    if (tallies.empty() || tallies.back().season.firstYear != firstYear) {
      tallies.emplace_back();
      tallies.back().season.firstYear = firstYear;
    }
    return tallies.back();
  };
  int season = 0;
  std::int64_t seasonBegin = 0, seasonEnd = 0; // of season, looked up once for its readings
  std::optional<std::size_t> before;
  for (std::size_t i = 0; i < derived.readings.size(); ++i) {
    const std::int64_t time = log.readings[i].reading.timeUtc;
    const std::optional<double>& content = derived.readings[i].litres;
    if (!content)
      continue;
    if (!before) {
      before = i;
      continue;
    }
    const std::size_t previous = *before;
    const std::int64_t from = log.readings[previous].reading.timeUtc;
    before = i;
    if (derived.readings[i].missingDelivery)
      continue; // the interval tells no use
    const double used = derived.readings[i].consumption.value_or(0.0);
    const std::optional<double>& cost = derived.readings[i].cost;
    // Shared over the seasons the interval touches by the model's use, or by time.
    const double modelUse = model.UsedBetween(from, time);
    for (std::int64_t start = from; start < time;) {
      if (start >= seasonEnd || start < seasonBegin) {
        season = SeasonOf(start);
        seasonBegin = SeasonStart(season);
        seasonEnd = SeasonStart(season + 1);
      }
      const std::int64_t end = std::min(time, seasonEnd);
      const double part = modelUse > 0.0 ? model.UsedBetween(start, end) / modelUse
                                         : static_cast<double>(end - start) / static_cast<double>(time - from);
      Tally& tally = tallyOf(season);
      if (tally.days == 0.0)
        tally.season.from = start;
      tally.season.to = end;
      tally.season.litres += used * part;
      tally.costKnown = tally.costKnown && cost.has_value();
      tally.season.costEstimated = tally.season.costEstimated || derived.readings[i].costEstimated;
      tally.season.cost = tally.season.cost.value_or(0.0) + cost.value_or(0.0) * part;
      tally.days += static_cast<double>(end - start) / static_cast<double>(SecondsPerDay);
      tally.shares += model.Calendar().SharesBetween(start, end);
      start = end;
    }
  }
  std::vector<HeatingSeason> seasons;
  const UseModel& use = model.Use();
  for (Tally& tally : tallies) {
    HeatingSeason& season = tally.season;
    // The small rises a dipstick's reading leaves stay in the sum, so that
    // they even out over a winter; a few readings that rose on the whole
    // show no use, never a negative one.
    if (season.litres < 0.0) {
      season.litres = 0.0;
      season.cost = 0.0;
    }
    season.kwh = season.litres * kwhPerLitre;
    if (!tally.costKnown) {
      season.cost.reset();
      season.costEstimated = false;
    }
    if (use.fitted && tally.days > 0.0) {
      if (use.use == TankUse::Even)
        season.weatherAdjusted = season.litres / tally.days * 365.0;
      else if (tally.shares >= LeastSharesToAdjust)
        season.weatherAdjusted =
            (season.litres - use.baseLitresPerDay * tally.days) * 1000.0 / tally.shares + use.baseLitresPerDay * 365.0;
    }
    seasons.push_back(season);
  }
  return seasons;
}

namespace {

std::string DateOnly(std::int64_t time) { return LocalDateTimeText(time).substr(0, 10); }

std::size_t Width(const std::string& text)
{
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
      const std::string padding(widths[c] - Width(row[c]), ' ');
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
