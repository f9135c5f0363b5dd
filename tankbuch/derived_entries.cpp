// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/derived_entries.h"

#include "tankbuch/entry_checks.h"
#include "tankbuch/fifo_cost.h"
#include "tankbuch/tank_content.h"

#include <algorithm>
#include <cmath>

namespace pegulon {

// Walks a tank's log in time order and turns each reading into a content, the consumption since
// the reading before it and that consumption's cost. ReadingDeriver carries the last known
// content, the litres delivered since and a FifoStock from call to call, so its calls must come in
// time order. DeriveReadings feeds it a whole log, DeriveForecast builds the model and the
// forecast from the results, and DeriveLog joins both and sums two periods with ConsumptionTally.
ReadingDeriver::ReadingDeriver(const TankLog& log)
    : contents_(log), tolerance_(RiseTolerance * FullLitres(log.tank).value_or(0.0)),
      stock_(FirstPricePerLitre(log.deliveries))
{
}

void ReadingDeriver::Delivery(const DeliveryInput& delivery)
{
  // Before the first known content there is no start to reckon from, so the litres are not
  // counted; the stock takes the oil all the same.
  if (litresBefore_)
    delivered_ += delivery.litres;
  stock_.Delivery(delivery);
}

// The content, and the consumption since the reading before with a known
// content: what went out is what was there, plus what came in, less what is
// left. A rise beyond what a reading's error explains, with nothing
// delivered, is a delivery left out of the book, never a negative consumption.
DerivedReading ReadingDeriver::Reading(const ReadingEntry& entry)
{
  const chart::ContentSource& source = contents_.Of(entry);
  DerivedReading reading;
  reading.fillHeightCm = FillHeightCm(entry.reading, source);
  const ContentResult content = ReadingContent(entry.reading, source);
  if (content.kind == ContentKind::Partial || content.kind == ContentKind::Full) {
    reading.litres = content.litres;
    reading.percent = content.percent;
  }
  // An unknown content leaves litresBefore_ and delivered_ as they are, so the next known reading
  // covers the whole gap, deliveries included.
  if (!reading.litres)
    return reading;
  if (litresBefore_) {
    const double used = *litresBefore_ + delivered_ - *reading.litres;
    // A rise within the tolerance stays a small negative consumption, so that reading errors
    // cancel in a sum: contents of 1000, 1010 and 980 l with a tolerance of 20 l give -10 and 30,
    // together the true 20.
    if (used < -tolerance_) {
      reading.missingDelivery = true;
    } else {
      reading.consumption = used;
    }
  }
  const IntervalCost cost = stock_.Reading(*reading.litres, reading.consumption, reading.missingDelivery);
  reading.cost = cost.cost;
  reading.costEstimated = cost.estimated;
  litresBefore_ = reading.litres;
  delivered_ = 0.0;
  return reading;
}

void ConsumptionTally::Reading(std::int64_t time, const DerivedReading& reading)
{
  if (time < start_ || !reading.litres)
    return;
  // The first reading only opens the period: its own consumption was burnt before it, and so
  // partly or wholly outside.
  if (!started_) {
    started_ = true;
    period_.from = time;
  } else if (reading.consumption) {
    period_.litres += *reading.consumption;
    costKnown_ = costKnown_ && reading.cost.has_value();
    cost_ += reading.cost.value_or(0.0);
    period_.costEstimated = period_.costEstimated || reading.costEstimated;
  }
  period_.to = time;
}

Consumption ConsumptionTally::Result(std::optional<double> energy) const
{
  Consumption period = period_;
  period.days = static_cast<double>(period.to - period.from) / static_cast<double>(SecondsPerDay);
  // The minimum span also keeps the division by days below from meeting zero: 11 hours end as
  // tooShort, 12 hours as known with 0.5 days.
  period.known = started_ && period.to - period.from >= MinimumConsumptionSeconds;
  if (!period.known) {
    Consumption none;
    none.tooShort = started_ && period.to > period.from;
    return none;
  }
  period.litresPerDay = period.litres / period.days;
  if (energy)
    period.energyKwh = period.litres * *energy;
  if (costKnown_)
    period.cost = cost_;
  else
    period.costEstimated = false;
  return period;
}

std::vector<DerivedReading> DeriveReadings(const TankLog& log)
{
  std::vector<DerivedReading> readings;
  readings.reserve(log.readings.size());
  ReadingDeriver deriver(log);
  std::size_t delivery = 0;
  for (const ReadingEntry& entry : log.readings) {
    // One pass over both lists, which must be in time order; <= hands over a delivery at a
    // reading's own time first, so that its litres count for that reading.
    for (; delivery < log.deliveries.size() && log.deliveries[delivery].delivery.timeUtc <= entry.reading.timeUtc;
         ++delivery)
      deriver.Delivery(log.deliveries[delivery].delivery);
    readings.push_back(deriver.Reading(entry));
  }
  return readings;
}

DerivedLog DeriveForecast(const TankLog& log, const std::vector<DerivedReading>& readings, const DeriveOptions& options)
{
  DerivedLog derived;
  derived.fullLitres = FullLitres(log.tank);
  derived.reserveLitres = log.tank.reserveLitres.value_or(derived.fullLitres.value_or(0.0) * DefaultReserveFraction);
  derived.energyKwhPerLitre = options.energyKwhPerLitre ? options.energyKwhPerLitre : log.tank.energyKwhPerLitre;
  if (!log.deliveries.empty())
    derived.lastDelivery = log.deliveries.back().delivery.timeUtc;
  std::vector<std::optional<double>> contents;
  std::vector<bool> rises;
  std::vector<double> heights;
  contents.reserve(readings.size());
  rises.reserve(readings.size());
  heights.reserve(readings.size());
  for (const DerivedReading& reading : readings) {
    contents.push_back(reading.litres);
    rises.push_back(reading.missingDelivery);
    heights.push_back(reading.fillHeightCm);
  }
  derived.model = ForecastModel(log, contents, rises, heights, options.now);
  derived.forecast = ForecastFrom(derived.model, derived.reserveLitres, derived.fullLitres,
                                  log.tank.forecast.leadTimeDays, options.now);
  return derived;
}

DerivedLog DeriveLog(const TankLog& log, const DeriveOptions& options)
{
  std::vector<DerivedReading> readings = DeriveReadings(log);
  DerivedLog derived = DeriveForecast(log, readings, options);
  ConsumptionTally last30Days(options.now - 30 * SecondsPerDay);
  // With no delivery the start is INT64_MIN, which no reading's time lies before, so every reading
  // with a content counts.
  ConsumptionTally sinceDelivery(derived.lastDelivery.value_or(INT64_MIN));
  for (std::size_t i = 0; i < readings.size(); ++i) {
    last30Days.Reading(log.readings[i].reading.timeUtc, readings[i]);
    sinceDelivery.Reading(log.readings[i].reading.timeUtc, readings[i]);
  }
  derived.last30Days = last30Days.Result(derived.energyKwhPerLitre);
  derived.sinceLastDelivery = sinceDelivery.Result(derived.energyKwhPerLitre);
  derived.readings = std::move(readings);
  return derived;
}

std::optional<double> FreeLitresAt(const DerivedLog& derived, std::int64_t time)
{
  const std::optional<double> content = derived.model.LitresJustBefore(time);
  if (!content || !derived.fullLitres)
    return std::nullopt;
  // An estimate above the full tank gives 0, not a negative room: of 3000 l full, 3050 l estimated
  // leave 0 and 1200 l leave 1800.
  return std::max(0.0, *derived.fullLitres - *content);
}

} // namespace pegulon
