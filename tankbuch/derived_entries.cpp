// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/derived_entries.h"

#include "tankbuch/entry_checks.h"
#include "tankbuch/fifo_cost.h"
#include "tankbuch/tank_content.h"

#include <algorithm>
#include <cmath>

namespace pegulon {

namespace {

std::vector<DerivedReading> Contents(const TankLog& log)
{
  std::vector<DerivedReading> derived;
  derived.reserve(log.readings.size());
  const LogContents contents(log);
  for (const ReadingEntry& entry : log.readings) {
    const chart::ContentSource& source = contents.Of(entry);
    DerivedReading reading;
    reading.fillHeightCm = FillHeightCm(entry.reading, source);
    const ContentResult content = ReadingContent(entry.reading, source);
    if (content.kind == ContentKind::Partial || content.kind == ContentKind::Full) {
      reading.litres = content.litres;
      reading.percent = content.percent;
    }
    derived.push_back(reading);
  }
  return derived;
}

// Consumption between each reading and the one before with a known content:
// what went out is what was there, plus what came in, less what is left.
// A delivery at the very time of a reading came before it. A rise beyond
// what a reading's error explains, with nothing delivered, is a delivery
// left out of the book, never a negative consumption.
void Consumptions(const TankLog& log, std::vector<DerivedReading>& derived, std::optional<double> full)
{
  const double tolerance = RiseTolerance * full.value_or(0.0);
  std::size_t delivery = 0;
  std::optional<std::size_t> before;
  double delivered = 0.0;
  for (std::size_t i = 0; i < derived.size(); ++i) {
    const std::int64_t time = log.readings[i].reading.timeUtc;
    for (; delivery < log.deliveries.size() && log.deliveries[delivery].delivery.timeUtc <= time; ++delivery) {
      const DeliveryInput& d = log.deliveries[delivery].delivery;
      if (before)
        delivered += d.litres;
    }
    if (!derived[i].litres)
      continue;
    if (before) {
      const double used = *derived[*before].litres + delivered - *derived[i].litres;
      if (used < -tolerance) {
        derived[i].missingDelivery = true;
      } else {
        derived[i].consumption = used;
      }
    }
    before = i;
    delivered = 0.0;
  }
  std::vector<std::optional<double>> contents, consumptions;
  std::vector<bool> rises;
  for (const DerivedReading& reading : derived) {
    contents.push_back(reading.litres);
    consumptions.push_back(reading.consumption);
    rises.push_back(reading.missingDelivery);
  }
  const std::vector<IntervalCost> costs = FifoCosts(log, contents, consumptions, rises);
  for (std::size_t i = 0; i < derived.size(); ++i) {
    derived[i].cost = costs[i].cost;
    derived[i].costEstimated = costs[i].estimated;
  }
}

Consumption Over(const TankLog& log, const std::vector<DerivedReading>& derived, std::int64_t start,
                 std::optional<double> energy)
{
  Consumption period;
  bool started = false;
  bool costKnown = true;
  double cost = 0.0;
  for (std::size_t i = 0; i < derived.size(); ++i) {
    const std::int64_t time = log.readings[i].reading.timeUtc;
    if (time < start || !derived[i].litres)
      continue;
    if (!started) {
      started = true;
      period.from = time;
    } else if (derived[i].consumption) {
      period.litres += *derived[i].consumption;
      costKnown = costKnown && derived[i].cost.has_value();
      cost += derived[i].cost.value_or(0.0);
      period.costEstimated = period.costEstimated || derived[i].costEstimated;
    }
    period.to = time;
  }
  period.days = static_cast<double>(period.to - period.from) / static_cast<double>(SecondsPerDay);
  period.known = started && period.to - period.from >= MinimumConsumptionSeconds;
  if (!period.known) {
    Consumption none;
    none.tooShort = started && period.to > period.from;
    return none;
  }
  period.litresPerDay = period.litres / period.days;
  if (energy)
    period.energyKwh = period.litres * *energy;
  if (costKnown)
    period.cost = cost;
  else
    period.costEstimated = false;
  return period;
}

} // namespace

DerivedLog DeriveLog(const TankLog& log, const DeriveOptions& options)
{
  DerivedLog derived;
  derived.fullLitres = FullLitres(log.tank);
  derived.reserveLitres = log.tank.reserveLitres.value_or(derived.fullLitres.value_or(0.0) * DefaultReserveFraction);
  derived.energyKwhPerLitre = options.energyKwhPerLitre ? options.energyKwhPerLitre : log.tank.energyKwhPerLitre;
  derived.readings = Contents(log);
  Consumptions(log, derived.readings, derived.fullLitres);
  if (!log.deliveries.empty())
    derived.lastDelivery = log.deliveries.back().delivery.timeUtc;
  const std::int64_t sinceDelivery = derived.lastDelivery.value_or(INT64_MIN);
  derived.last30Days = Over(log, derived.readings, options.now - 30 * SecondsPerDay, derived.energyKwhPerLitre);
  derived.sinceLastDelivery = Over(log, derived.readings, sinceDelivery, derived.energyKwhPerLitre);
  std::vector<std::optional<double>> contents;
  std::vector<bool> rises;
  std::vector<double> heights;
  contents.reserve(derived.readings.size());
  heights.reserve(derived.readings.size());
  rises.reserve(derived.readings.size());
  for (const DerivedReading& reading : derived.readings) {
    contents.push_back(reading.litres);
    rises.push_back(reading.missingDelivery);
    heights.push_back(reading.fillHeightCm);
  }
  derived.model = ForecastModel(log, contents, rises, heights, options.now);
  derived.forecast = ForecastFrom(derived.model, derived.reserveLitres, derived.fullLitres,
                                  log.tank.forecast.leadTimeDays, options.now);
  return derived;
}

std::optional<double> FreeLitresAt(const DerivedLog& derived, std::int64_t time)
{
  const std::optional<double> content = derived.model.LitresJustBefore(time);
  if (!content || !derived.fullLitres)
    return std::nullopt;
  return std::max(0.0, *derived.fullLitres - *content);
}

} // namespace pegulon
