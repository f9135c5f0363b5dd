// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/tank_topics.h"

#include <nlohmann/json.hpp>

namespace pegulon::mqtt {

namespace {

// The bytes of the UTF-8 character starting with this byte; 1 for a byte
// that starts none.
std::size_t CharacterLength(std::string_view text, std::size_t at)
{
  // Plain char may be signed, and bytes from 0x80 up would then be negative and fail the
  // comparisons below.
  const auto byte = static_cast<unsigned char>(text[at]);
  const std::size_t length = byte >= 0xF0 && byte <= 0xF4 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 1;
  // A character cut off by the end of the text counts as a single byte, which also keeps the loop
  // below within the text.
  if (length == 1 || at + length > text.size())
    return 1;
  // Each following byte must have the form 10xxxxxx. If one doesn't, only the first byte is
  // consumed and the caller looks at the next one afresh.
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80)
      return 1;
  return length;
}

// One entity in Home Assistant. DiscoveryConfigs turns each row into a config; a null unit or
// deviceClass leaves that entry out of it.
struct Sensor {
  const char* key; // in unique_id and the config's topic
  const char* name;
  const char* field; // in the state JSON
  const char* unit;  // nothing where null
  const char* deviceClass;
  bool measurement; // state_class measurement
};

// Each field must match a key in StateJson's output. liter, prozent and hoehe_cm are written there
// directly; the others have to arrive through its forecast. Changing a key changes the unique_id,
// and Home Assistant then sees a new entity.
constexpr Sensor Sensors[] = {
    {"inhalt", "Inhalt", "liter", "L", "volume_storage", true},
    {"fuellung", "Füllung", "prozent", "%", nullptr, true},
    {"fuellhoehe", "Füllhöhe", "hoehe_cm", "cm", "distance", true},
    {"reicht_bis", "Vorrat reicht bis", "datum", nullptr, "date", false},
    {"tage", "Tage", "tage", "d", nullptr, false},
    {"bestellen_bis", "Bestellen bis", "bestellen_bis", nullptr, "date", false},
    {"bestellmenge", "Bestellmenge", "bestellmenge_l", "L", "volume", false},
};

} // namespace

// Makes a name fit for one topic level: '/', '+' and '#' become '_' like everything else outside
// a-z, 0-9, '_' and '-'. A whole UTF-8 character gives one '_', so "Öl 1" becomes "_l_1". Names
// differing only in case or in replaced characters get the same id.
std::string TopicId(std::string_view tankName)
{
  std::string id;
  for (std::size_t at = 0; at < tankName.size();) {
    const std::size_t length = CharacterLength(tankName, at);
    char c = tankName[at];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    const bool kept = length == 1 && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-');
    id.push_back(kept ? c : '_');
    at += length;
  }
  return id;
}

TankTopics TopicsFor(std::string_view tankName)
{
  const std::string id = TopicId(tankName);
  return {.id = id, .state = "pegulon/" + id + "/zustand", .status = "pegulon/" + id + "/status"};
}

std::vector<Publication> DiscoveryConfigs(const TankTopics& topics, std::string_view tankName, std::string_view prefix)
{
  // The same device goes into each config, and its identifier lets Home Assistant group the
  // entities under one device. The name shown is the tank's own, not the reduced id.
  const nlohmann::json device = {{"identifiers", {"pegulon_" + topics.id}},
                                 {"name", "Pegulon " + std::string(tankName)},
                                 {"manufacturer", "Pegulon"},
                                 {"model", "Tankinhalt"},
                                 {"sw_version", PEGULON_VERSION}};
  std::vector<Publication> configs;
  for (const Sensor& sensor : Sensors) {
    // For the id "keller" and the first row this is "pegulon_keller_inhalt".
    const std::string uniqueId = "pegulon_" + topics.id + "_" + sensor.key;
    nlohmann::json config = {{"name", sensor.name},
                             {"unique_id", uniqueId},
                             {"object_id", uniqueId},
                             {"state_topic", topics.state},
                             {"value_template", std::string("{{ value_json.") + sensor.field + " }}"},
                             {"availability_topic", topics.status},
                             {"payload_available", "online"},
                             {"payload_not_available", "offline"},
                             {"device", device}};
    if (sensor.unit)
      config["unit_of_measurement"] = sensor.unit;
    if (sensor.deviceClass)
      config["device_class"] = sensor.deviceClass;
    if (sensor.measurement)
      config["state_class"] = "measurement";
    // The tank name may hold invalid UTF-8, on which dump would throw by default; with replace it
    // writes the replacement character instead.
    configs.push_back({.topic = std::string(prefix) + "/sensor/pegulon_" + topics.id + "/" + sensor.key + "/config",
                       .payload = config.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
  }
  return configs;
}

std::string StateJson(const StateReading& reading, const nlohmann::json& forecast)
{
  // ordered_json keeps the keys in the order written here, with the forecast's after them.
  nlohmann::ordered_json state = {{"liter", reading.litres},
                                  {"prozent", reading.percent},
                                  {"hoehe_cm", reading.fillHeightCm},
                                  {"messwert_cm", reading.measuredCm},
                                  {"zeit", reading.time}};
  // A forecast key equal to one above would overwrite the reading's value. An empty or null
  // forecast adds nothing.
  for (const auto& [key, value] : forecast.items())
    state[key] = value;
  return state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace pegulon::mqtt
