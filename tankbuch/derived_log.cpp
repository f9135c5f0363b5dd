// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/derived_log.h"

#include "tankbuch/entry_checks.h"

#include <cmath>

namespace pegulon {

namespace {

// Derives a tank's whole view from its log in passes over one list of readings: Contents fills in
// the litres, Consumptions adds what was used and its cost, then Over sums a period and Fit lays a
// straight line through the readings since the last delivery. DeriveLog runs them in this order,
// as each needs the values set before it. The passes match derived readings to the log's by index,
// and readings and deliveries must be in time order. ForecastLitresAt evaluates the fitted line
// afterwards.
constexpr std::int64_t TenYears = 3653 * SecondsPerDay;

// A reading whose content cannot be computed still gets its entry, with litres left empty, so that
// the indices stay those of log.readings.
std::vector<DerivedReading> Contents(const TankLog& log)
{
  std::vector<DerivedReading> derived;
  derived.reserve(log.readings.size());
  for (const ReadingEntry& entry : log.readings) {
    DerivedReading reading;
    reading.fillHeightCm = FillHeightCm(entry.reading, log.tank.shape);
    const ContentResult content = TankContent(reading.fillHeightCm, log.tank.shape);
    if (content.kind == ContentKind::Partial) {
      reading.litres = content.litres;
      reading.percent = content.percent;
    } else if (content.kind == ContentKind::Full) {
      reading.litres = content.litres;
      reading.percent = 100.0;
    }
    derived.push_back(reading);
  }
  return derived;
}

// Consumption between each reading and the one before with a known content:
// what went out is what was there, plus what came in, less what is left.
// A delivery at the very time of a reading came before it.
void Consumptions(const TankLog& log, std::vector<DerivedReading>& derived)
{
  std::size_t delivery = 0;
  std::optional<std::size_t> before;
  std::optional<double> price; // EUR per litre of the last delivery with a price
  double delivered = 0.0;
  for (std::size_t i = 0; i < derived.size(); ++i) {
    const std::int64_t time = log.readings[i].reading.timeUtc;
    for (; delivery < log.deliveries.size() && log.deliveries[delivery].delivery.timeUtc <= time; ++delivery) {
      const DeliveryInput& d = log.deliveries[delivery].delivery;
      // Oil that came before the first known content is already part of that content.
      if (before)
        delivered += d.litres;
      if (d.pricePer100Litres)
        price = *d.pricePer100Litres / 100.0;
    }
    if (!derived[i].litres)
      continue;
    if (before) {
      // With 1500 l before, 2000 l delivered and 3200 l left, 300 l were used; at 95 EUR per 100 l
      // they cost 285 EUR.
      const double used = *derived[*before].litres + delivered - *derived[i].litres;
      derived[i].consumption = used;
      if (price)
        derived[i].cost = used * *price;
    }
    before = i;
    delivered = 0.0;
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
      // One interval without a price leaves the whole period's cost unknown, since a partial sum
      // would pass for the full one.
      costKnown = costKnown && derived[i].cost.has_value();
      cost += derived[i].cost.value_or(0.0);
    }
    period.to = time;
  }
  period.days = static_cast<double>(period.to - period.from) / static_cast<double>(SecondsPerDay);
  period.known = started && period.to > period.from;
  if (!period.known)
    return Consumption{};
  period.litresPerDay = period.litres / period.days;
  if (energy)
    period.energyKwh = period.litres * *energy;
  if (costKnown)
    period.cost = cost;
  return period;
}

// Least squares through (days, litres), days counted from the first reading so
// that the sums stay small and exact enough.
Forecast Fit(const TankLog& log, const std::vector<DerivedReading>& derived, std::int64_t start, double reserve,
             std::int64_t now)
{
  // The kind stays TooFewReadings until a line is found, which both early returns below rely on.
  Forecast forecast{.reserveLitres = reserve};
  std::optional<std::int64_t> origin;
  double n = 0.0, sumX = 0.0, sumY = 0.0;
  std::optional<double> latest;
  for (std::size_t i = 0; i < derived.size(); ++i) {
    const std::int64_t time = log.readings[i].reading.timeUtc;
    if (time < start || !derived[i].litres)
      continue;
    if (!origin)
      origin = time;
    n += 1.0;
    sumX += static_cast<double>(time - *origin) / static_cast<double>(SecondsPerDay);
    sumY += *derived[i].litres;
    latest = derived[i].litres;
  }
  forecast.readingsUsed = static_cast<int>(n);
  if (n < 2.0)
    return forecast;
  const double meanX = sumX / n;
  const double meanY = sumY / n;
  double sxx = 0.0, sxy = 0.0;
  for (std::size_t i = 0; i < derived.size(); ++i) {
    const std::int64_t time = log.readings[i].reading.timeUtc;
    if (time < start || !derived[i].litres)
      continue;
    const double dx = static_cast<double>(time - *origin) / static_cast<double>(SecondsPerDay) - meanX;
    sxx += dx * dx;
    sxy += dx * (*derived[i].litres - meanY);
  }
  // Readings all at one time have no spread in days, and so no slope.
  if (sxx <= 0.0)
    return forecast;
  const double slope = sxy / sxx; // litres a day
  forecast.firstTime = *origin;
  // A least squares line goes through the means, so this middle point and the slope describe it
  // fully.
  forecast.lineTime = *origin + static_cast<std::int64_t>(std::llround(meanX * static_cast<double>(SecondsPerDay)));
  forecast.lineLitres = meanY;
  forecast.litresPerDay = -slope;
  // The negated test also catches a NaN slope.
  if (!(slope < 0.0)) {
    forecast.kind = ForecastKind::NotFalling;
    return forecast;
  }
  // From 900 l to a reserve of 300 l at -10 l a day takes 60 days; with the line's middle 20 days
  // ago, 40 remain from now.
  const double daysToReserve = (reserve - meanY) / slope; // from the line's middle
  const double secondsFromNow =
      static_cast<double>(forecast.lineTime - now) + daysToReserve * static_cast<double>(SecondsPerDay);
  // Tested as a double, before the conversion below: a nearly flat slope can give more seconds
  // than an int64 holds.
  if (secondsFromNow > static_cast<double>(TenYears)) {
    forecast.kind = ForecastKind::BeyondTenYears;
    return forecast;
  }
  forecast.reserveTime = now + static_cast<std::int64_t>(std::llround(secondsFromNow));
  // The last reading decides too: at or below the reserve it counts as reached even if the line
  // meets it later, so reserveTime may then still lie ahead.
  if (secondsFromNow <= 0.0 || *latest <= reserve) {
    forecast.kind = ForecastKind::ReserveReached;
    return forecast;
  }
  forecast.kind = ForecastKind::Reaches;
  forecast.daysLeft = static_cast<int>(std::lround(secondsFromNow / static_cast<double>(SecondsPerDay)));
  return forecast;
}

} // namespace

DerivedLog DeriveLog(const TankLog& log, const DeriveOptions& options)
{
  DerivedLog derived;
  derived.fullLitres = FullLitres(log.tank.shape);
  derived.reserveLitres = log.tank.reserveLitres.value_or(derived.fullLitres.value_or(0.0) * DefaultReserveFraction);
  derived.energyKwhPerLitre = options.energyKwhPerLitre ? options.energyKwhPerLitre : log.tank.energyKwhPerLitre;
  derived.readings = Contents(log);
  Consumptions(log, derived.readings);
  if (!log.deliveries.empty())
    derived.lastDelivery = log.deliveries.back().delivery.timeUtc;
  const std::int64_t sinceDelivery = derived.lastDelivery.value_or(INT64_MIN);
  derived.last30Days = Over(log, derived.readings, options.now - 30 * SecondsPerDay, derived.energyKwhPerLitre);
  derived.sinceLastDelivery = Over(log, derived.readings, sinceDelivery, derived.energyKwhPerLitre);
  if (!derived.fullLitres) {
    derived.forecast = Forecast{.kind = ForecastKind::CannotCompute, .reserveLitres = derived.reserveLitres};
    return derived;
  }
  derived.forecast = Fit(log, derived.readings, sinceDelivery, derived.reserveLitres, options.now);
  return derived;
}

// Not limited to the reserve, zero or the full tank: 900 l at lineTime and 10 l a day give 700 l
// 20 days later and 920 l 2 days before.
double ForecastLitresAt(const Forecast& forecast, std::int64_t time)
{
  return forecast.lineLitres -
         forecast.litresPerDay * static_cast<double>(time - forecast.lineTime) / static_cast<double>(SecondsPerDay);
}

} // namespace pegulon
