// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Households as the forecast meets them: a weather of its own with day-to-day
// persistence, a use by that weather, readings as owners take them, and the
// reserve date over many weather futures from the day of the forecast on.
// The forecast test runs a few dozen; bench/forecast_bench all of them.

#include "calc/fill_height.h"
#include "calc/tank_shape.h"
#include "tankbuch/derived_entries.h"
#include "tankbuch/time_text.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>
#include <vector>

namespace simulation {

using namespace pegulon;

inline constexpr std::int64_t Day = 86400;
inline const TankShape Tank{.diameter = 1.6, .length = 3.75, .ends = KloepperEnds};

inline std::int64_t LocalNoon(int year, int month, int day, int hour = 12)
{
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&parts));
}

inline int DayOfYear(std::int64_t time)
{
  const auto t = static_cast<std::time_t>(time);
  std::tm parts{};
  localtime_r(&t, &parts);
  return parts.tm_yday;
}

// Daily mean temperature: a climate of 3 900 K·d a year (Gt20/15) and two
// anomalies, one of days and one of weeks.
class WeatherState {
public:
  double Next(std::mt19937_64& random, int dayOfYear)
  {
    fast_ = 0.8 * fast_ + 3.0 * std::sqrt(1.0 - 0.64) * normal_(random);
    slow_ = 0.985 * slow_ + 1.0 * std::sqrt(1.0 - 0.985 * 0.985) * normal_(random);
    return Climate(dayOfYear) + fast_ + slow_;
  }
  static double Climate(int dayOfYear) { return 8.9 - 9.0 * std::cos(2.0 * M_PI * (dayOfYear - 18) / 365.0); }
  static double KelvinDays(double celsius) { return celsius < 15.0 ? 20.0 - celsius : 0.0; }

private:
  std::normal_distribution<double> normal_{0.0, 1.0};
  double fast_ = 0.0, slow_ = 0.0;
};

enum class Readings { Weekly, Irregular, Daily };
enum class DegreeDaysKnown { None, HistoryOwn, ImportedYears };

struct Household {
  double annual = 3000.0; // litres in a year of 3 900 K·d
  double hotWater = 15.0; // percent
  Readings readings = Readings::Weekly;
  bool rounded = true; // to the cm, as a dipstick is read
  int historyDays = 365;
  int startMonth = 9;
  DegreeDaysKnown degreeDays = DegreeDaysKnown::None;
  std::uint64_t seed = 1;
};

struct Outcome {
  bool dated = false;
  double horizonDays = 0.0;  // from the forecast to the futures' mean date
  double errorDays = 0.0;    // forecast less the futures' mean
  double spreadDays = 0.0;   // standard deviation of the futures
  double fittedShare = -1.0; // where fitted
  bool inRange = false;      // the futures' mean lies within the forecast's 80 % range
};

inline Outcome Simulate(const Household& h, int futures = 50)
{
  std::mt19937_64 random(h.seed);
  const double full = TankFullContent(Tank).value();
  const double reserve = 0.1 * full;
  const double base = h.hotWater / 100.0 * h.annual / 365.0;
  const double perKelvinDay = (1.0 - h.hotWater / 100.0) * h.annual / 3900.0;
  const std::int64_t start = LocalNoon(2024, h.startMonth, 1, 0);
  const int years = h.degreeDays == DegreeDaysKnown::ImportedYears ? 4 : 0;
  WeatherState weather;
  for (int d = 0; d < 400; ++d) // settle the anomalies
    weather.Next(random, d % 365);
  TankLog log;
  log.tank = TankRecord{.id = 1,
                        .name = "Keller",
                        .shape = Tank,
                        .reserveLitres = std::nullopt,
                        .energyKwhPerLitre = std::nullopt,
                        .forecast = {.use = TankUse::Heating, .hotWaterPercent = 15.0, .leadTimeDays = 14}};
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Years before the history: imported degree days only.
  for (std::int64_t t = LocalNoon(2024 - years, h.startMonth, 1); t < start; t += Day) {
    const double kd = WeatherState::KelvinDays(weather.Next(random, DayOfYear(t)));
    log.degreeDays.push_back(DegreeDays{.period = LocalIsoDateText(t), .value = std::round(kd * 10.0) / 10.0});
  }
  double content = 0.95 * full;
  // Owners order at a level of their own, so that the last content, and the horizon, vary.
  const double orderBelow = 0.11 + 0.2 * unit(random);
  std::int64_t nextReading = start + 9 * 3600;
  const std::int64_t end = start + static_cast<std::int64_t>(h.historyDays) * Day;
  std::int64_t lastReading = 0;
  int id = 0;
  for (std::int64_t day = start; day < end; day += Day) {
    const double kd = WeatherState::KelvinDays(weather.Next(random, DayOfYear(day + 12 * 3600)));
    if (h.degreeDays != DegreeDaysKnown::None)
      log.degreeDays.push_back(
          DegreeDays{.period = LocalIsoDateText(day + 12 * 3600), .value = std::round(kd * 10.0) / 10.0});
    const double used = (base + perKelvinDay * kd) * (0.95 + 0.1 * unit(random));
    // The readings of the day come at their hour, the use runs evenly.
    for (; nextReading < day + Day && nextReading < end;) {
      const double litres = content - used * static_cast<double>(nextReading - day) / Day;
      double height = FillHeight(std::max(0.0, litres), Tank).height;
      if (h.rounded)
        height = std::round(height);
      log.readings.push_back(ReadingEntry{
          .id = ++id, .reading = {.timeUtc = nextReading, .heightCm = height, .fromTop = false, .note = {}}});
      lastReading = nextReading;
      const double gap = h.readings == Readings::Daily    ? 1.0
                         : h.readings == Readings::Weekly ? 7.0
                                                          : 3.0 + 17.0 * unit(random);
      nextReading += static_cast<std::int64_t>(gap * Day) + static_cast<std::int64_t>((unit(random) - 0.5) * 4 * 3600);
    }
    content -= used;
    if (content < orderBelow * full) { // an order filled at the day's end
      const double litres = std::floor((0.95 * full - content) / 100.0) * 100.0;
      log.deliveries.push_back(DeliveryEntry{
          .id = static_cast<std::int64_t>(log.deliveries.size() + 1),
          .delivery = {.timeUtc = day + 20 * 3600, .litres = litres, .pricePer100Litres = 100.0, .note = {}}});
      content += litres;
    }
  }
  const std::int64_t now = lastReading + 3600;
  // The forecast.
  Outcome outcome;
  const DerivedLog derived = DeriveLog(log, DeriveOptions{.now = now, .energyKwhPerLitre = std::nullopt});
  const Forecast& f = derived.forecast;
  if (derived.model.Use().fittedHotWaterPercent)
    outcome.fittedShare = *derived.model.Use().fittedHotWaterPercent;
  if (f.kind != ForecastKind::Reaches)
    return outcome;
  // The futures, from the true content at the end of the day of the last reading.
  const double contentAtEnd = content;
  std::vector<double> dates;
  const std::uint64_t futureSeed = random();
  for (int k = 0; k < futures; ++k) {
    std::mt19937_64 futureRandom(futureSeed + static_cast<std::uint64_t>(k));
    WeatherState copy = weather; // the anomalies persist into the future
    double c = contentAtEnd;
    std::int64_t t = end;
    for (int d = 0; d < 3650 && c > reserve; ++d, t += Day) {
      const double kd = WeatherState::KelvinDays(copy.Next(futureRandom, DayOfYear(t + 12 * 3600)));
      const double used = base + perKelvinDay * kd;
      if (c - used <= reserve) {
        dates.push_back(static_cast<double>(t - now) / Day + (c - reserve) / used);
        c = reserve;
      }
      c -= used;
    }
  }
  if (dates.size() < static_cast<std::size_t>(futures))
    return outcome;
  double mean = 0.0, square = 0.0;
  for (const double d : dates)
    mean += d / futures, square += d * d / futures;
  outcome.dated = true;
  outcome.horizonDays = mean;
  outcome.spreadDays = std::sqrt(std::max(0.0, square - mean * mean));
  const double forecast = static_cast<double>(f.reserveTime - now) / Day;
  outcome.errorDays = forecast - mean;
  outcome.inRange =
      static_cast<double>(f.earliestTime - now) / Day <= mean && mean <= static_cast<double>(f.latestTime - now) / Day;
  return outcome;
}

} // namespace simulation
