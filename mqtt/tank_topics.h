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

struct TankTopics {
  std::string id;     // the tank's, as the Tankbuch keeps it
  std::string node;   // Home Assistant's: the prefix and the id, pegulon_<id> for the default prefix
  std::string state;  // <prefix>/<id>/zustand
  std::string status; // <prefix>/<id>/status: "online" or "offline"
};
// prefix: the first level(s) of the state topics, "pegulon" unless two
// houses share a broker.
TankTopics TopicsFor(std::string_view topicId, std::string_view prefix);

struct Publication {
  std::string topic;
  std::string payload;
};

// One retained config per sensor under prefix: Inhalt, Füllung, Füllhöhe,
// "Vorrat reicht bis", Tage, "Bestellen bis" and Bestellmenge of the device
// "Pegulon <tank>". A forecast's sensor is unavailable while the state has
// no forecast, so that Home Assistant neither shows a stale date nor
// takes "None" for one.
std::vector<Publication> DiscoveryConfigs(const TankTopics& topics, std::string_view tankName, std::string_view prefix);

// The state the sensors read: the reading and its content as --json names
// them, its time, and the forecast's fields.
struct StateReading {
  double litres = 0.0;
  double percent = 0.0;
  double fillHeightCm = 0.0;
  double measuredCm = 0.0; // the payload's value in cm, before the offset
  std::string time;        // ISO 8601, local time with its offset: when the bridge received it
  bool retained = false;   // the broker's retained message, not stored in the Tankbuch
};
std::string StateJson(const StateReading& reading, const nlohmann::json& forecast);

} // namespace pegulon::mqtt
