// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calc/tank_shape.h"
#include "chart/maker_chart.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the Tankbuch keeps: tanks, the readings of their fill height and the
// deliveries into them. Times are UTC seconds since 1970; they are shown in
// local time only.

namespace pegulon {

inline constexpr double HeatingOilKwhPerLitre = 10.0; // heating oil EL
inline constexpr double DefaultReserveFraction = 0.1; // of the full tank

// How a tank's content is used, which decides the forecast's model.
enum class TankUse {
  Heating, // heating oil: a base for hot water plus heating by the degree days
  Even     // the same every day: rain water, a generator
};

// What the forecast of a tank is told rather than fits.
struct ForecastSettings {
  TankUse use = TankUse::Heating;
  double hotWaterPercent = 15.0; // of the year's use, 0 to 90
  int leadTimeDays = 14;         // from the order to the delivery
  friend bool operator==(const ForecastSettings&, const ForecastSettings&) = default;
};
inline constexpr double LongestHotWaterPercent = 90.0;
inline constexpr int LongestLeadTimeDays = 365;

// A maker's chart as the Tankbuch keeps it, copied in so that the file
// stands on its own: one version of a tank's content. A changed chart or
// count is a new version; a reading keeps the version it was entered with.
struct StoredChart {
  std::int64_t id = 0;     // the version; 0 for one not stored yet
  std::string source;      // the file it was read from, as it was given
  chart::MakerChart chart; // the rows of one tank
  int count = 1;           // linked tanks, each holding what the chart says
};

struct TankInput {
  std::string name;
  TankShape shape;                         // the form, measures and ends; its count also with a chart
  std::optional<double> reserveLitres;     // nothing: 10 % of the full tank
  std::optional<double> energyKwhPerLitre; // nothing: no energy shown
  ForecastSettings forecast;
  std::optional<StoredChart> chart = {}; // the maker's chart in place of the measures
};

struct TankRecord {
  std::int64_t id = 0;
  std::string name;
  TankShape shape;
  std::optional<double> reserveLitres;
  std::optional<double> energyKwhPerLitre;
  ForecastSettings forecast;
  std::optional<StoredChart> chart = {}; // its current version
  std::string topicId = {};              // in its MQTT topics and Home Assistant's ids, as first published
};

struct ReadingInput {
  std::int64_t timeUtc = 0;
  double heightCm = 0.0; // the fill height, or the air gap above the liquid when fromTop
  bool fromTop = false;
  std::string note;
  friend bool operator==(const ReadingInput&, const ReadingInput&) = default;
};

struct ReadingEntry {
  std::int64_t id = 0;
  ReadingInput reading;
  std::int64_t chartId = 0; // the version of the maker's chart it was entered with; 0: the measures
};

struct DeliveryInput {
  std::int64_t timeUtc = 0;
  double litres = 0.0;
  std::optional<double> pricePer100Litres; // EUR
  std::string note;
  friend bool operator==(const DeliveryInput&, const DeliveryInput&) = default;
};

struct DeliveryEntry {
  std::int64_t id = 0;
  DeliveryInput delivery;
};

// The degree days of a month ("2026-01") or of a day ("2026-01-15"), as a
// weather service publishes them for a place.
struct DegreeDays {
  std::string period;
  double value = 0.0;
  friend bool operator==(const DegreeDays&, const DegreeDays&) = default;
};

// One tank with all its entries, each list in time order.
struct TankLog {
  TankRecord tank;
  std::vector<ReadingEntry> readings;
  std::vector<DeliveryEntry> deliveries;
  std::vector<DegreeDays> degreeDays;        // in the order of their periods
  std::vector<StoredChart> olderCharts = {}; // the versions readings name besides the tank's current one
};

// The outcome of a change: saved (with the row's id) or a German reason, and
// then nothing was changed. An entry sent again, the same value at the same
// time, is saved already: a retry never stores it twice.
struct Saved {
  bool saved = false;
  std::int64_t id = 0;
  std::string error;
  bool alreadyThere = false; // saved before, nothing added now
};

// What a read brings back: the value or a German reason.
template <class T> struct Fetched {
  std::optional<T> value;
  std::string error;
  explicit operator bool() const { return value.has_value(); }
  static Fetched Failed(std::string reason) { return Fetched{.value = std::nullopt, .error = std::move(reason)}; }
};

} // namespace pegulon
