// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calc/tank_shape.h"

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

struct TankInput {
  std::string name;
  TankShape shape;
  std::optional<double> reserveLitres;     // nothing: 10 % of the full tank
  std::optional<double> energyKwhPerLitre; // nothing: no energy shown
};

struct TankRecord {
  std::int64_t id = 0;
  std::string name;
  TankShape shape;
  std::optional<double> reserveLitres;
  std::optional<double> energyKwhPerLitre;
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

// One tank with all its entries, each list in time order.
struct TankLog {
  TankRecord tank;
  std::vector<ReadingEntry> readings;
  std::vector<DeliveryEntry> deliveries;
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
