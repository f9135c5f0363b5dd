// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/topic_checks.h"

#include "text/outside_text.h"

#include <mosquitto.h>

namespace pegulon::mqtt {

namespace {

// MQTT's topics are UTF-8 of at most 65 535 bytes; the bridge adds a few
// levels after a prefix.
constexpr std::size_t LongestTopic = 65535;
// In bytes; leaves 64511 of the longest topic for the levels after the prefix.
constexpr std::size_t LongestPrefix = 1024;

// The checks that topics and prefixes share. The reason is a predicate without a subject, for the
// caller to put the name before it.
std::string TextError(std::string_view text)
{
  if (text.empty())
    return "ist leer";
  if (!IsUtf8(text))
    return "ist kein gültiges UTF-8";
  // U+0000 is valid UTF-8, so it needs a check of its own; the library takes topics as C strings,
  // which would end there.
  if (text.find('\0') != std::string_view::npos)
    return "enthält ein Nullzeichen";
  return {};
}

} // namespace

std::string SensorTopicError(std::string_view topic)
{
  if (std::string error = TextError(topic); !error.empty())
    return error;
  if (topic.size() > LongestTopic)
    return "ist mit " + std::to_string(topic.size()) + " Bytes länger als die 65535, die MQTT erlaubt";
  // These are MQTT's wildcards: a subscription with one could match several topics.
  if (topic.find_first_of("+#") != std::string_view::npos)
    return "ein Topic für einen Sensor, ohne + und #";
  return {};
}

std::string PrefixError(std::string_view prefix)
{
  if (std::string error = TextError(prefix); !error.empty())
    return error;
  if (prefix.size() > LongestPrefix)
    return "ist länger als 1024 Bytes";
  if (prefix.find_first_of("+#") != std::string_view::npos)
    return "darf weder + noch # enthalten: darunter wird veröffentlicht";
  // A slash at either end would make an empty level: "haus/" and "t1" would join to "haus//t1".
  // TextError has already refused an empty prefix, which front and back need.
  if (prefix.front() == '/' || prefix.back() == '/')
    return "darf nicht mit / beginnen oder enden";
  if (prefix.front() == '$')
    return "darf nicht mit $ beginnen: solche Topics sind dem Broker vorbehalten";
  return {};
}

bool UnderPrefix(std::string_view topic, std::string_view prefix)
{
  // The slash has to follow at once: "pegulon/t1" lies under "pegulon", "pegulon2/t1" does not.
  // Comparing the sizes first keeps the index in range.
  return topic == prefix || (topic.size() > prefix.size() && topic.starts_with(prefix) && topic[prefix.size()] == '/');
}

std::string LibraryErrorText(int code)
{
  switch (code) {
  case MOSQ_ERR_NO_CONN:
    return "keine Verbindung zum Broker";
  case MOSQ_ERR_NOMEM:
    return "kein Speicher frei";
  case MOSQ_ERR_INVAL:
    return "ungültiges Topic";
  case MOSQ_ERR_MALFORMED_UTF8:
    return "das Topic ist kein gültiges UTF-8";
  case MOSQ_ERR_PAYLOAD_SIZE:
  case MOSQ_ERR_OVERSIZE_PACKET:
    return "die Nachricht ist größer, als der Broker annimmt";
  case MOSQ_ERR_QOS_NOT_SUPPORTED:
    return "der Broker kennt diese Dienstgüte (QoS) nicht";
  // Codes without a text of their own keep their number, so that the cause can still be looked up.
  default:
    return "Fehler " + std::to_string(code) + " der MQTT-Bibliothek";
  }
}

} // namespace pegulon::mqtt
