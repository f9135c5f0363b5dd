// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/fifo_cost.h"
#include "tankbuch/forecast_model.h"
#include "tankbuch/tank_content.h"
#include "tankbuch/tankbuch_entries.h"

#include <cstdint>
#include <optional>
#include <vector>

// What follows from a tank's readings and deliveries: the content at every
// reading, the consumption between them, the litres a day, and the forecast
// of the tank's use model (forecast_model.h). Every reading counts; nothing
// is thinned out.

namespace pegulon {

inline constexpr std::int64_t SecondsPerDay = 86400;
// Readings seconds apart give a rate of thousands of litres a day from the
// dipstick's wobble alone; half a day is the least a consumption is told for.
inline constexpr std::int64_t MinimumConsumptionSeconds = 12 * 3600;

struct DeriveOptions {
  std::int64_t now = 0;                    // UTC seconds
  std::optional<double> energyKwhPerLitre; // replaces the tank's own for this view
};

struct DerivedReading {
  double fillHeightCm = 0.0;
  std::optional<double> litres;      // nothing: the content cannot be computed
  std::optional<double> percent;     // of the full tank
  std::optional<double> consumption; // since the reading before, deliveries in between added
  std::optional<double> cost;        // EUR, consumption priced first in, first out (fifo_cost.h)
  bool costEstimated = false;        // a part of it had no price of its own
  bool missingDelivery = false;      // the content rose with no delivery: no consumption, not fitted
};

// The consumption over a period, from its first reading to its last.
struct Consumption {
  bool known = false;    // needs two readings at least MinimumConsumptionSeconds apart
  bool tooShort = false; // two readings, but closer: a rate from them would say nothing
  std::int64_t from = 0;
  std::int64_t to = 0;
  double litres = 0.0;
  double days = 0.0;
  double litresPerDay = 0.0;
  std::optional<double> energyKwh; // for the period
  std::optional<double> cost;      // EUR
  bool costEstimated = false;      // a part of it had no price of its own
};

struct DerivedLog {
  std::optional<double> fullLitres;
  double reserveLitres = 0.0;
  std::optional<double> energyKwhPerLitre;
  std::vector<DerivedReading> readings; // one for each of the log's readings, in the same order
  std::optional<std::int64_t> lastDelivery;
  Consumption last30Days;
  Consumption sinceLastDelivery; // since the first reading when there is no delivery
  ForecastModel model;
  Forecast forecast;
};

DerivedLog DeriveLog(const TankLog& log, const DeriveOptions& options);

// What follows from each of a log's readings, its deliveries given in time
// order between them: DeriveLog's readings.
std::vector<DerivedReading> DeriveReadings(const TankLog& log);

// DeriveLog without its readings and consumptions: the tank's full and
// reserve litres, its energy, the last delivery, and the model and the
// forecast from the log's readings and what DeriveReadings found for them.
DerivedLog DeriveForecast(const TankLog& log, const std::vector<DerivedReading>& readings,
                          const DeriveOptions& options);

// What DeriveLog finds for each reading, one at a time, so that a listing
// need not hold them all: deliveries and readings are given in time order,
// a delivery at the time of a reading before it.
class ReadingDeriver {
public:
  // log: the tank, its charts and its deliveries (for the price that oil of no
  // known price is estimated at); its readings are not looked at.
  explicit ReadingDeriver(const TankLog& log);
  void Delivery(const DeliveryInput& delivery);
  DerivedReading Reading(const ReadingEntry& entry);

private:
  LogContents contents_;
  double tolerance_ = 0.0;
  std::optional<double> litresBefore_; // of the last reading with a content
  double delivered_ = 0.0;             // since that reading
  FifoStock stock_;                    // what the consumption cost
};

// The consumption over the readings from start on, added up as they come.
class ConsumptionTally {
public:
  explicit ConsumptionTally(std::int64_t start) : start_(start) {}
  void Reading(std::int64_t time, const DerivedReading& reading);
  Consumption Result(std::optional<double> energyKwhPerLitre) const;

private:
  std::int64_t start_ = 0;
  Consumption period_;
  bool started_ = false;
  bool costKnown_ = true;
  double cost_ = 0.0;
};

// Room in the tank just before a time, as the model estimates the content
// then: the full tank less that content; nothing where it cannot tell.
std::optional<double> FreeLitresAt(const DerivedLog& derived, std::int64_t time);

} // namespace pegulon
