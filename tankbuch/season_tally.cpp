// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/season_tally.h"

#include <algorithm>
#include <ctime>

namespace pegulon {

namespace {

std::optional<double> Price(const DeliveryInput& delivery)
{
  if (!delivery.pricePer100Litres)
    return std::nullopt;
  return *delivery.pricePer100Litres / 100.0;
}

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

void SeasonTally::Delivery(const DeliveryInput& delivery)
{
  if (!before_)
    earlier_.push_back(delivery);
  else if (delivery.litres > 0.0)
    lots_.push_back(Lot{.litres = delivery.litres, .pricePerLitre = Price(delivery)});
}

// The cost of litres taken from the oldest; nothing where a part has no price.
std::optional<double> SeasonTally::Take(double litres)
{
  std::optional<double> cost = 0.0;
  while (litres > 1e-9) {
    if (lots_.empty())
      return std::nullopt; // more went out than came in: of no known price
    Lot& lot = lots_.front();
    const double taken = std::min(litres, lot.litres);
    if (cost && lot.pricePerLitre)
      *cost += taken * *lot.pricePerLitre;
    else
      cost.reset();
    lot.litres -= taken;
    litres -= taken;
    if (lot.litres <= 1e-9)
      lots_.pop_front();
  }
  return cost;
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
  const double content = *reading.litres;
  if (!before_) {
    // The content at the first reading: the last deliveries before it, the
    // rest of unknown price.
    double left = content;
    for (auto it = earlier_.rbegin(); it != earlier_.rend() && left > 0.0; ++it) {
      const double litres = std::min(left, it->litres);
      lots_.push_front(Lot{.litres = litres, .pricePerLitre = Price(*it)});
      left -= litres;
    }
    if (left > 0.0)
      lots_.push_front(Lot{.litres = left, .pricePerLitre = std::nullopt});
    earlier_ = {};
    before_ = KnownContent{.time = time, .litres = content};
    return;
  }
  const KnownContent previous = *before_;
  before_ = KnownContent{.time = time, .litres = content};
  const std::int64_t from = previous.time;
  if (reading.missingDelivery) {
    // The oil that came unrecorded, of no known price; the interval tells no use.
    if (content - previous.litres > 0.0)
      lots_.push_back(Lot{.litres = content - previous.litres, .pricePerLitre = std::nullopt});
    return;
  }
  const double used = reading.consumption.value_or(0.0);
  const std::optional<double> cost = Take(std::max(0.0, used));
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
    if (!tally.costKnown)
      season.cost.reset();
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
