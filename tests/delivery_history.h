// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calc/tank_shape.h"
#include "chart/maker_chart.h"
#include "tankbuch/tankbuch_entries.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

// A tank's history made up for the calibration: a true tank that is not the
// one entered, an even use a day, deliveries from one fill to another, and
// the readings a dipstick gives of the true content, to a millimetre.

namespace pegulon::test {

struct TrueTank {
  std::function<double(double heightCm)> litres; // rising from 0 at the bottom
  double heightCm = 0.0;                         // the full tank
  double Full() const { return litres(heightCm); }
  // The height at which it holds these litres, by bisection.
  double HeightFor(double content) const
  {
    double low = 0.0;
    double high = heightCm;
    for (int i = 0; i < 100; ++i) {
      const double middle = (low + high) / 2.0;
      (litres(middle) < content ? low : high) = middle;
    }
    return (low + high) / 2.0;
  }
};

inline TrueTank TrueShape(const TankShape& shape)
{
  return {.litres = [shape](double h) { return TankContent(h, shape).litres; }, .heightCm = TankHeight(shape) * 100.0};
}

// A maker's chart's litres at a height, straight between its rows.
inline double ChartLitres(const chart::MakerChart& chart, double h)
{
  const auto& rows = chart.rows;
  if (h <= rows.front().height)
    return rows.front().litres;
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (h <= rows[i].height)
      return rows[i - 1].litres +
             (rows[i].litres - rows[i - 1].litres) * (h - rows[i - 1].height) / (rows[i].height - rows[i - 1].height);
  return rows.back().litres;
}

struct DeliveryLevels {
  double before = 0.0; // share of the full tank just before the delivery
  double after = 0.0;  // and just after it
};

struct HistoryPlan {
  TrueTank truth;
  std::vector<DeliveryLevels> deliveries;
  double usePerDay = 40.0;
  bool fromTop = false;                   // readings of the air gap above the liquid
  std::int64_t beforeSeconds = 30 * 3600; // the reading before each delivery
  std::int64_t afterSeconds = 40 * 3600;  // and after it
  std::int64_t readingEverySeconds = 5 * 86400;
};

// The log of the entered tank, its last reading a day before end.
inline TankLog MakeHistory(const TankRecord& entered, const HistoryPlan& plan, std::int64_t end)
{
  constexpr double Day = 86400.0;
  const double full = plan.truth.Full();
  const auto reading = [&](std::int64_t time, double content) {
    const double height = std::round(plan.truth.HeightFor(content) * 10.0) / 10.0;
    const double value = plan.fromTop ? std::round((plan.truth.heightCm - height) * 10.0) / 10.0 : height;
    return ReadingEntry{.id = 0, .reading = {.timeUtc = time, .heightCm = value, .fromTop = plan.fromTop, .note = {}}};
  };
  TankLog log{.tank = entered, .readings = {}, .deliveries = {}, .degreeDays = {}};
  std::int64_t time = 0;
  double content = plan.deliveries.front().before * full + 20.0 * plan.usePerDay;
  for (const DeliveryLevels& level : plan.deliveries) {
    // Down to the level before the delivery, read every few days.
    const std::int64_t delivery =
        time + static_cast<std::int64_t>((content - level.before * full) / plan.usePerDay * Day);
    const std::int64_t first = log.readings.empty() ? time : time + plan.readingEverySeconds;
    for (std::int64_t t = first; t < delivery - plan.beforeSeconds - 86400; t += plan.readingEverySeconds)
      log.readings.push_back(reading(t, content - plan.usePerDay * static_cast<double>(t - time) / Day));
    const double at = [&](std::int64_t t) {
      return content - plan.usePerDay * static_cast<double>(t - time) / Day;
    }(delivery - plan.beforeSeconds);
    log.readings.push_back(reading(delivery - plan.beforeSeconds, at));
    const double justBefore = content - plan.usePerDay * static_cast<double>(delivery - time) / Day;
    const double litres = std::round(level.after * full - justBefore);
    log.deliveries.push_back(DeliveryEntry{
        .id = 0, .delivery = {.timeUtc = delivery, .litres = litres, .pricePer100Litres = {}, .note = {}}});
    content = justBefore + litres;
    time = delivery;
    const std::int64_t next = delivery + plan.afterSeconds;
    content -= plan.usePerDay * static_cast<double>(next - time) / Day;
    time = next;
    log.readings.push_back(reading(time, content));
  }
  // Shifted so that the history ends a day before end; ids as a store gives them.
  const std::int64_t shift = end - 86400 - time;
  std::int64_t id = 0;
  for (ReadingEntry& entry : log.readings) {
    entry.reading.timeUtc += shift;
    entry.id = ++id;
  }
  for (DeliveryEntry& entry : log.deliveries) {
    entry.delivery.timeUtc += shift;
    entry.id = ++id;
  }
  return log;
}

// A made-up log's entries as a store takes them.
struct EntryInputs {
  std::vector<ReadingInput> readings;
  std::vector<DeliveryInput> deliveries;
};

inline EntryInputs InputsOf(const TankLog& log)
{
  EntryInputs inputs;
  for (const ReadingEntry& entry : log.readings)
    inputs.readings.push_back(entry.reading);
  for (const DeliveryEntry& entry : log.deliveries)
    inputs.deliveries.push_back(entry.delivery);
  return inputs;
}

// A plastic tank of 1 500 l, 150 cm high, rounded at the bottom: the rows every 10 cm.
inline chart::MakerChart RoundedBatteryChart()
{
  chart::MakerChart chart;
  for (int h = 0; h <= 150; h += 10) {
    const double x = h / 150.0;
    chart.rows.push_back(
        {.height = static_cast<double>(h), .litres = 1500.0 * (x - 0.06 * std::sin(2.0 * M_PI * x) / (2.0 * M_PI))});
  }
  return chart;
}

// The cellar tank as entered, 2 m × 6,25 m with even use, and its history
// as a tank 2,04 m across gives it, five metered deliveries: the
// calibration finds it about 4 % larger.
inline TankInput CellarTankAsEntered()
{
  return {.name = "Keller",
          .shape = {.diameter = 2.0, .length = 6.25},
          .reserveLitres = std::nullopt,
          .energyKwhPerLitre = std::nullopt,
          .forecast = {.use = TankUse::Even, .hotWaterPercent = 15.0, .leadTimeDays = 14}};
}

inline HistoryPlan CellarTankHistory()
{
  const TrueTank real = TrueShape({.diameter = 2.04, .length = 6.25});
  return {.truth = real,
          .deliveries = {{0.15, 0.45}, {0.40, 0.85}, {0.30, 0.60}, {0.55, 0.95}, {0.20, 0.70}},
          .usePerDay = real.Full() / 400.0};
}

} // namespace pegulon::test
