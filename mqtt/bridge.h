// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mqtt/payload.h"

#include <cstdint>
#include <string>

// The bridge between a level sensor on an MQTT broker and the Tankbuch: it
// reads the sensor's topic, publishes the tank's state, availability and
// Home Assistant's discovery, and keeps thinned readings in the Tankbuch.
// It runs until SIGTERM, SIGINT or SIGHUP, reconnecting whenever the
// broker goes.

namespace pegulon::mqtt {

enum class ProtocolVersion { V311, V5 };

struct BridgeSettings {
  std::string host;
  int port = 0;                 // 0: 1883, or 8883 with TLS
  std::string topic;            // the sensor's
  std::string field;            // the dotted path into a JSON payload, empty for a plain number
  std::string outsideTopic;     // an outside temperature sensor's, in °C; empty for none
  std::string outsideField;     // as field, for its payload
  Unit unit = Unit::Centimetre; // of the payload
  bool fromTop = false;         // the payload is the air gap below the top inside
  double offsetCm = 0.0;        // as --versatz
  bool clamp = false;           // as --begrenzen
  std::string tankName;         // empty: the Tankbuch's default tank
  std::string bookFile;         // the Tankbuch's file
  std::string discoveryPrefix = "homeassistant";
  std::string statePrefix = "pegulon";   // the first level(s) of the state topics
  bool removeDiscovery = false;          // remove the configs and the retained topics, then end
  std::int64_t bookPeriodSeconds = 3600; // 0: nothing is stored
  std::string accessFile;                // empty: no user, no TLS
  ProtocolVersion version = ProtocolVersion::V311;
  bool decimalPoint = false; // the log's numbers
};

// Returns the exit status: 0 when it was asked to stop and every reading
// due for the Tankbuch is stored, 1 when a reading could not be stored or
// the bridge could not start (it says why on standard error).
int RunBridge(const BridgeSettings& settings);

} // namespace pegulon::mqtt
