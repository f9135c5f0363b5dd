// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

// The topics a tank's bridge publishes on and what Home Assistant reads
// from them: the state as JSON, the availability, and one discovery
// config per sensor, all retained.

namespace pegulon::mqtt {

// The tank's name as a topic level: lower case, every character outside
// a-z, 0-9, "_" and "-" (a byte that is no UTF-8 counts as one) an "_".
std::string TopicId(std::string_view tankName);

struct TankTopics {
  std::string id;     // TopicId of the name
  std::string state;  // pegulon/<id>/zustand
  std::string status; // pegulon/<id>/status: "online" or "offline"
};
TankTopics TopicsFor(std::string_view tankName);

struct Publication {
  std::string topic;
  std::string payload;
};

// One retained config per sensor under prefix: Inhalt, Füllung, Füllhöhe,
// "Vorrat reicht bis", Tage, "Bestellen bis" and Bestellmenge of the device
// "Pegulon <tank>".
std::vector<Publication> DiscoveryConfigs(const TankTopics& topics, std::string_view tankName, std::string_view prefix);

// The state the sensors read: the reading and its content as --json names
// them, its time, and the forecast's fields.
struct StateReading {
  double litres = 0.0;
  double percent = 0.0;
  double fillHeightCm = 0.0;
  double measuredCm = 0.0; // the payload's value in cm, before the offset
  std::string time;        // ISO 8601, local time with its offset
};
std::string StateJson(const StateReading& reading, const nlohmann::json& forecast);

} // namespace pegulon::mqtt
