// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/tank_topics.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace pegulon::mqtt {

namespace {

// Builds the topics and JSON texts through which Home Assistant reads a tank. DiscoveryConfigs
// turns each row of the Sensors table into a config that points to the state topic from TopicsFor,
// and StateJson writes the state those configs' templates read. The two meet only by name: a row's
// `field` has to be a key that StateJson writes itself or takes over from the forecast. Nothing is
// sent here; the caller gets the texts to publish.
struct Sensor {
  const char* key; // in unique_id and the config's topic
  const char* name;
  const char* field; // in the state JSON
  const char* unit;  // nothing where null
  const char* deviceClass;
  bool measurement; // state_class measurement
};

// The key goes into unique_id, by which Home Assistant recognises an entity: a changed key appears
// there as a new sensor.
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

TankTopics TopicsFor(std::string_view topicId, std::string_view prefix)
{
  const std::string id(topicId);
  // For the prefix "haus/pegulon" and the id "t1" the state topic is "haus/pegulon/t1/zustand" and
  // the node "haus_pegulon_t1".
  const std::string base = std::string(prefix) + "/" + id;
  // Home Assistant's node id allows no "/": a prefix of several levels is
  // joined by "_".
  std::string node(prefix);
  // Works byte by byte, so a letter of two bytes in UTF-8 becomes two "_".
  for (char& c : node)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      c = '_';
  return {.id = id, .node = node + "_" + id, .state = base + "/zustand", .status = base + "/status"};
}

// The prefix here is the one Home Assistant searches for configs, not the one TopicsFor puts
// before the state topics.
std::vector<Publication> DiscoveryConfigs(const TankTopics& topics, std::string_view tankName, std::string_view prefix)
{
  // Repeated in each config: the shared identifier makes Home Assistant group the sensors as one
  // device.
  const nlohmann::json device = {{"identifiers", {topics.node}},
                                 {"name", "Pegulon " + std::string(tankName)},
                                 {"manufacturer", "Pegulon"},
                                 {"model", "Tankinhalt"},
                                 {"sw_version", PEGULON_VERSION}};
  const nlohmann::json origin = {{"name", "Pegulon"}, {"sw_version", PEGULON_VERSION}};
  const nlohmann::json bridgeRuns = {
      {"topic", topics.status}, {"payload_available", "online"}, {"payload_not_available", "offline"}};
  std::vector<Publication> configs;
  for (const Sensor& sensor : Sensors) {
    const std::string uniqueId = topics.node + "_" + sensor.key;
    const std::string field = std::string("value_json.") + sensor.field;
    nlohmann::json availability = nlohmann::json::array({bridgeRuns});
    // Under availability_mode "all" each entry has to say online. With "datum" null, "reicht_bis"
    // is unavailable while "inhalt" still follows the bridge's status alone.
    if (!sensor.measurement) // a forecast's field, null while there is none
      availability.push_back({{"topic", topics.state},
                              {"value_template", "{{ 'online' if " + field + " is not none else 'offline' }}"},
                              {"payload_available", "online"},
                              {"payload_not_available", "offline"}});
    nlohmann::json config = {{"name", sensor.name},
                             {"unique_id", uniqueId},
                             // object_id for Home Assistant before 2025.10, default_entity_id after
                             {"object_id", uniqueId},
                             {"default_entity_id", "sensor." + uniqueId},
                             {"state_topic", topics.state},
                             {"value_template", "{{ " + field + " }}"},
                             {"availability", availability},
                             {"availability_mode", "all"},
                             {"device", device},
                             {"origin", origin}};
    // A null pointer must not reach the JSON value, which would read it as a C string; the key is
    // left out instead.
    if (sensor.unit)
      config["unit_of_measurement"] = sensor.unit;
    if (sensor.deviceClass)
      config["device_class"] = sensor.deviceClass;
    // Home Assistant keeps long-term statistics for sensors with this class.
    if (sensor.measurement)
      config["state_class"] = "measurement";
    // The content is what the deliveries check: how far the tank's
    // description is off rides with it.
    if (std::string_view(sensor.key) == "inhalt") {
      config["json_attributes_topic"] = topics.state;
      // StateJson does not write these two fields itself; they have to come with the forecast.
      config["json_attributes_template"] =
          "{{ {'kalibrierung_abweichung_prozent': value_json.kalibrierung_abweichung_prozent, "
          "'kalibrierung_lieferungen': value_json.kalibrierung_lieferungen} | tojson }}";
    }
    // By default dump throws on invalid UTF-8; `replace` puts U+FFFD in its place, so an odd tank
    // name still yields a config.
    configs.push_back({.topic = std::string(prefix) + "/sensor/" + topics.node + "/" + sensor.key + "/config",
                       .payload = config.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
  }
  return configs;
}

std::string StateJson(const StateReading& reading, const nlohmann::json& forecast)
{
  // ordered_json keeps the order of insertion, so the reading's fields stand before the
  // forecast's.
  nlohmann::ordered_json state = {
      {"liter", reading.litres},           {"prozent", reading.percent}, {"hoehe_cm", reading.fillHeightCm},
      {"messwert_cm", reading.measuredCm}, {"zeit", reading.time},       {"behalten", reading.retained}};
  // A forecast field named like one of the reading's would overwrite it.
  for (const auto& [key, value] : forecast.items())
    state[key] = value;
  return state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace pegulon::mqtt
