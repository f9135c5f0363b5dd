// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/tankbuch_entries.h"

#include <cstdint>
#include <optional>
#include <vector>

// What follows from a tank's readings and deliveries: the content at every
// reading, the consumption between them, the litres a day, and the day the
// content falls to the reserve on the straight line through the readings
// since the last delivery. Every reading counts; nothing is thinned out.

namespace pegulon {

inline constexpr std::int64_t SecondsPerDay = 86400;

struct DeriveOptions {
  std::int64_t now = 0;                    // UTC seconds
  std::optional<double> energyKwhPerLitre; // replaces the tank's own for this view
};

struct DerivedReading {
  double fillHeightCm = 0.0;
  std::optional<double> litres;      // nothing: the content cannot be computed
  std::optional<double> percent;     // of the full tank
  std::optional<double> consumption; // since the reading before, deliveries in between added
  std::optional<double> cost;        // EUR, consumption at the price of the last delivery with one
};

// The consumption over a period, from its first reading to its last.
struct Consumption {
  bool known = false; // needs two readings at different times
  std::int64_t from = 0;
  std::int64_t to = 0;
  double litres = 0.0;
  double days = 0.0;
  double litresPerDay = 0.0;
  std::optional<double> energyKwh; // for the period
  std::optional<double> cost;      // EUR
};

enum class ForecastKind {
  Reaches,        // reserveTime lies ahead
  ReserveReached, // the content is at or below the reserve already
  BeyondTenYears, // it falls so slowly that a date would say nothing
  TooFewReadings, // fewer than two readings at different times since the last delivery
  NotFalling,     // the line through them does not fall
  CannotCompute   // the tank's content cannot be computed
};

struct Forecast {
  ForecastKind kind = ForecastKind::TooFewReadings;
  double reserveLitres = 0.0;
  double litresPerDay = 0.0;    // the line's fall, positive
  std::int64_t reserveTime = 0; // Reaches and ReserveReached: when the line meets the reserve
  int daysLeft = 0;             // Reaches: whole days from now, rounded
  // The fitted line, for a plot: litres = lineLitres - litresPerDay * (t - lineTime) / 86400.
  std::int64_t lineTime = 0;
  double lineLitres = 0.0;
  std::int64_t firstTime = 0; // the first reading the line goes through
  int readingsUsed = 0;
};

struct DerivedLog {
  std::optional<double> fullLitres;
  double reserveLitres = 0.0;
  std::optional<double> energyKwhPerLitre;
  std::vector<DerivedReading> readings; // one for each of the log's readings, in the same order
  std::optional<std::int64_t> lastDelivery;
  Consumption last30Days;
  Consumption sinceLastDelivery; // since the first reading when there is no delivery
  Forecast forecast;
};

DerivedLog DeriveLog(const TankLog& log, const DeriveOptions& options);

// The fitted line's content at a time.
double ForecastLitresAt(const Forecast& forecast, std::int64_t time);

} // namespace pegulon
