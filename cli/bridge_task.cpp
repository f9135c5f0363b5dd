// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/bridge_task.h"

#include "cli/book_tasks.h"
#include "cli/value_reader.h"
#include "mqtt/bridge.h"
#include "mqtt/topic_checks.h"
#include "text/outside_text.h"

#include <charconv>
#include <optional>
#include <string>
#include <utility>

namespace pegulon::cli {

namespace {

// Serves the one value here whose failure ends with status 1, --versatz. Fail in the command line
// adds its pointer to --help only for status 2, so a message from here stands alone.
BookOutcome Failed(std::string error)
{
  return BookOutcome{.status = 1, .text = {}, .file = "-", .error = std::move(error), .notice = {}};
}

// A wrong command line: systemd's unit does not start it again and again.
BookOutcome Wrong(std::string error)
{
  return BookOutcome{.status = 2, .text = {}, .file = "-", .error = std::move(error), .notice = {}};
}

// HOST, HOST:PORT, [IPv6] or [IPv6]:PORT; port 0 for the default.
std::optional<std::pair<std::string, int>> BrokerAddress(const std::string& text)
{
  // Without brackets the text is split only where it holds exactly one colon. A bare ::1 has more,
  // so it stays whole as the host and its port stays 0.
  std::string host = text;
  std::string port;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    // After the closing bracket only the end of the text or a colon may follow, so [::1]x is
    // refused. The length is compared first, so that text[close + 1] is read only where it exists.
    if (close == std::string::npos || (close + 1 < text.size() && text[close + 1] != ':'))
      return std::nullopt;
    host = text.substr(1, close - 1);
    // In [::1]:1883 the bracket closes at index 4: the host is the 3 characters from index 1, the
    // port starts at index 6. A colon with nothing after it counts as no port.
    port = close + 1 < text.size() ? text.substr(close + 2) : std::string();
  } else if (const std::size_t colon = text.find(':');
             colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  int number = 0;
  if (!port.empty()) {
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    // std::from_chars stops at the first character that is no digit, so the end is compared too,
    // and 1883x is refused. A number too large for int comes back as an error. A written 0 is
    // refused as well, which keeps 0 free to mean that no port was given.
    if (error != std::errc() || end != port.data() + port.size() || number < 1 || number > 65535)
      return std::nullopt;
  }
  // Texts such as :1883 and [] get this far with nothing as their host.
  if (host.empty())
    return std::nullopt;
  return std::pair{host, number};
}

} // namespace

// Each check returns at its first failure, and mqtt::RunBridge is called only after the last one.
// The request must hold at least one value, the broker's address.
BookOutcome RunBridgeTask(const Request& request)
{
  const bool point = request.separator == chart::Separator::Point;
  ValueReader read(request.separator);
  const double offset = read.ReadIfGiven("--versatz", request.offset, Sign::Any).value_or(0.0);
  if (!read.Error().empty())
    return Failed(read.Error());
  const std::optional<std::pair<std::string, int>> broker = BrokerAddress(request.values[0]);
  if (!broker)
    return Wrong("--mqtt " + QuotedText(request.values[0]) +
                 ": erwartet HOST oder HOST:PORT mit einem Port von 1 bis "
                 "65535, etwa 127.0.0.1:1883");
  const std::optional<mqtt::Unit> unit = mqtt::UnitFromName(request.unit.empty() ? "cm" : request.unit);
  if (!unit)
    return Wrong("--einheit " + QuotedText(request.unit) + ": möglich sind mm, cm und m");
  const std::optional<std::int64_t> period = PeriodSeconds(request.bookEvery);
  if (!period)
    return Wrong("--buch-alle " + QuotedText(request.bookEvery) + PeriodError);
  // No --mqtt-version and a written 3.1.1 both keep this value; only 5 changes it, and a text such
  // as 3.1 is refused.
  mqtt::ProtocolVersion version = mqtt::ProtocolVersion::V311;
  if (request.mqttVersion == "5")
    version = mqtt::ProtocolVersion::V5;
  else if (!request.mqttVersion.empty() && request.mqttVersion != "3.1.1")
    return Wrong("--mqtt-version " + QuotedText(request.mqttVersion) + ": möglich sind 3.1.1 und 5");
  // The defaults are filled in before the checks, so that the topics below are compared with the
  // prefixes the bridge will really use.
  const std::string discoveryPrefix = request.discoveryPrefix.empty() ? "homeassistant" : request.discoveryPrefix;
  const std::string statePrefix = request.statePrefix.empty() ? "pegulon" : request.statePrefix;
  for (const auto& [option, prefix] : {std::pair{"--ha-praefix ", &discoveryPrefix}, {"--mqtt-praefix ", &statePrefix}})
    if (const std::string wrong = mqtt::PrefixError(*prefix); !wrong.empty())
      return Wrong(option + QuotedText(*prefix) + ": " + wrong);
  // Removal skips the checks of both topics, but the address, unit, period, version and prefixes
  // have been checked by then.
  if (!request.removeDiscovery) {
    if (const std::string wrong = mqtt::SensorTopicError(request.topic); !wrong.empty())
      return Wrong("--thema " + QuotedText(request.topic.substr(0, 200)) + ": " + wrong);
    // The bridge would read its own state and answer it, without end.
    for (const std::string* prefix : {&statePrefix, &discoveryPrefix})
      if (mqtt::UnderPrefix(request.topic, *prefix))
        return Wrong("--thema " + QuotedText(request.topic) + ": unter " + QuotedText(*prefix + "/") +
                     " veröffentlicht Pegulon selbst; der Sensor braucht ein eigenes Topic");
    if (!request.outsideTopic.empty()) {
      const std::string named = "--aussentemperatur " + QuotedText(request.outsideTopic.substr(0, 200)) + ": ";
      if (const std::string wrong = mqtt::SensorTopicError(request.outsideTopic); !wrong.empty())
        return Wrong(named + wrong);
      // One topic cannot be both a height and a temperature.
      if (request.outsideTopic == request.topic)
        return Wrong(named + "ist schon --thema, das Topic des Füllstands");
      for (const std::string* prefix : {&statePrefix, &discoveryPrefix})
        if (mqtt::UnderPrefix(request.outsideTopic, *prefix))
          return Wrong(named + "unter " + QuotedText(*prefix + "/") +
                       " veröffentlicht Pegulon selbst; der Fühler braucht ein eigenes Topic");
    }
  }
  // The checks above have returned for every empty optional, so broker, unit and period can be
  // dereferenced here.
  const mqtt::BridgeSettings settings{
      .host = broker->first,
      .port = broker->second,
      .topic = request.topic,
      .field = request.field,
      .outsideTopic = request.outsideTopic,
      .outsideField = request.outsideField,
      .unit = *unit,
      .fromTop = request.fromTop,
      .offsetCm = offset,
      .clamp = request.clamp,
      .tankName = request.tankName,
      .bookFile = request.bookFile,
      .discoveryPrefix = discoveryPrefix,
      .statePrefix = statePrefix,
      .removeDiscovery = request.removeDiscovery,
      .bookPeriodSeconds = *period,
      .accessFile = request.mqttAccess,
      .version = version,
      .decimalPoint = point,
  };
  // The bridge says itself, line by line, what went wrong.
  return BookOutcome{.status = mqtt::RunBridge(settings), .text = {}, .file = "-", .error = {}, .notice = {}};
}

} // namespace pegulon::cli
