// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/season_tally.h"

#include <algorithm>
#include <ctime>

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

} // namespace

SeasonTally::SeasonTally(const ForecastModel& model, std::optional<double> energyKwhPerLitre)
    : model_(model), kwhPerLitre_(energyKwhPerLitre.value_or(HeatingOilKwhPerLitre))
{
}

SeasonTally::Tally& SeasonTally::TallyOf(int firstYear)
{
  if (tallies_.empty() || tallies_.back().season.firstYear != firstYear) {
    tallies_.emplace_back();
    tallies_.back().season.firstYear = firstYear;
  }
  return tallies_.back();
}

void SeasonTally::Reading(std::int64_t time, const DerivedReading& reading)
{
  if (!reading.litres)
    return;
  if (!before_) {
    before_ = time;
    return;
  }
  const std::int64_t from = *before_;
  before_ = time;
  if (reading.missingDelivery)
    return; // the interval tells no use
  const double used = reading.consumption.value_or(0.0);
  const std::optional<double>& cost = reading.cost;
  // Shared over the seasons the interval touches by the model's use, or by time.
  const double modelUse = model_.UsedBetween(from, time);
  for (std::int64_t start = from; start < time;) {
    if (start >= seasonEnd_ || start < seasonBegin_) {
      season_ = SeasonOf(start);
      seasonBegin_ = SeasonStart(season_);
      seasonEnd_ = SeasonStart(season_ + 1);
    }
    const std::int64_t end = std::min(time, seasonEnd_);
    const double part = modelUse > 0.0 ? model_.UsedBetween(start, end) / modelUse
                                       : static_cast<double>(end - start) / static_cast<double>(time - from);
    Tally& tally = TallyOf(season_);
    if (tally.days == 0.0)
      tally.season.from = start;
    tally.season.to = end;
    tally.season.litres += used * part;
    tally.costKnown = tally.costKnown && cost.has_value();
    tally.season.costEstimated = tally.season.costEstimated || reading.costEstimated;
    tally.season.cost = tally.season.cost.value_or(0.0) + cost.value_or(0.0) * part;
    tally.days += static_cast<double>(end - start) / static_cast<double>(SecondsPerDay);
    tally.shares += model_.Calendar().SharesBetween(start, end);
    start = end;
  }
}

std::vector<HeatingSeason> SeasonTally::Seasons() const
{
  std::vector<HeatingSeason> seasons;
  const UseModel& use = model_.Use();
  for (const Tally& tally : tallies_) {
    HeatingSeason season = tally.season;
    // The small rises a dipstick's reading leaves stay in the sum, so that
    // they even out over a winter; a few readings that rose on the whole
    // show no use, never a negative one.
    if (season.litres < 0.0) {
      season.litres = 0.0;
      season.cost = 0.0;
    }
    season.kwh = season.litres * kwhPerLitre_;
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

} // namespace pegulon
