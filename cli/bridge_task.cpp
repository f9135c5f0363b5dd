// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/bridge_task.h"

#include "cli/book_tasks.h"
#include "cli/value_reader.h"
#include "mqtt/bridge.h"
#include "text/outside_text.h"

#include <charconv>
#include <optional>
#include <string>
#include <utility>

namespace pegulon::cli {

namespace {

// Turns the values of an --mqtt call into mqtt::BridgeSettings and runs the bridge with them.
// RunBridgeTask checks one value after another, and the first bad one ends the call through Failed
// with status 1 and a German message, so the bridge starts with checked values or not at all.
// BrokerAddress splits the broker's text into host and port for it. Once the bridge has run, its
// own status becomes the task's status.
BookOutcome Failed(std::string error)
{
  return BookOutcome{.status = 1, .text = {}, .file = "-", .error = std::move(error), .notice = {}};
}

// HOST, HOST:PORT, [IPv6] or [IPv6]:PORT; port 0 for the default.
std::optional<std::pair<std::string, int>> BrokerAddress(const std::string& text)
{
  // Without brackets, a text with no colon or with several stays the host as a whole, so a bare
  // IPv6 address such as ::1 is not cut at a colon.
  std::string host = text;
  std::string port;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    // After the bracket comes the end or a colon: "[::1]8883" is refused.
    if (close == std::string::npos || (close + 1 < text.size() && text[close + 1] != ':'))
      return std::nullopt;
    host = text.substr(1, close - 1);
    // Skips "]:". In "[::1]:8883" the bracket closes at 4, so the host is "::1" and the port
    // starts at 6.
    port = close + 1 < text.size() ? text.substr(close + 2) : std::string();
  } else if (const std::size_t colon = text.find(':');
             colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  int number = 0;
  if (!port.empty()) {
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    // from_chars stops at the first character that is no digit, so the end is compared as well:
    // "1883x" fails. 65536 still fits an int and is caught by the range.
    if (error != std::errc() || end != port.data() + port.size() || number < 1 || number > 65535)
      return std::nullopt;
  }
  if (host.empty())
    return std::nullopt;
  return std::pair{host, number};
}

} // namespace

BookOutcome RunBridgeTask(const Request& request)
{
  const bool point = request.separator == chart::Separator::Point;
  ValueReader read(request.separator);
  // A value that could not be read becomes 0 here just like a missing one; only read.Error() tells
  // them apart, so it must be asked before the offset is used.
  const double offset = read.ReadIfGiven("--versatz", request.offset, Sign::Any).value_or(0.0);
  if (!read.Error().empty())
    return Failed(read.Error());
  const std::optional<std::pair<std::string, int>> broker = BrokerAddress(request.values[0]);
  if (!broker)
    return Failed("--mqtt " + QuotedText(request.values[0]) +
                  ": erwartet HOST oder HOST:PORT mit einem Port von 1 bis "
                  "65535, etwa 127.0.0.1:1883");
  const std::optional<mqtt::Unit> unit = mqtt::UnitFromName(request.unit.empty() ? "cm" : request.unit);
  if (!unit)
    return Failed("--einheit " + QuotedText(request.unit) + ": möglich sind mm, cm und m");
  const std::optional<std::int64_t> period = PeriodSeconds(request.bookEvery);
  if (!period)
    return Failed("--buch-alle " + QuotedText(request.bookEvery) + PeriodError);
  mqtt::ProtocolVersion version = mqtt::ProtocolVersion::V311;
  if (request.mqttVersion == "5")
    version = mqtt::ProtocolVersion::V5;
  else if (!request.mqttVersion.empty() && request.mqttVersion != "3.1.1")
    return Failed("--mqtt-version " + QuotedText(request.mqttVersion) + ": möglich sind 3.1.1 und 5");
  // Both characters are wildcards in an MQTT subscription and would mix the readings of several
  // topics.
  if (request.topic.find_first_of("+#") != std::string::npos)
    return Failed("--thema " + QuotedText(request.topic) + ": ein Topic für einen Sensor, ohne + und #");
  const mqtt::BridgeSettings settings{
      .host = broker->first,
      .port = broker->second,
      .topic = request.topic,
      .field = request.field,
      .unit = *unit,
      .fromTop = request.fromTop,
      .offsetCm = offset,
      .clamp = request.clamp,
      .tankName = request.tankName,
      .bookFile = request.bookFile,
      .discoveryPrefix = request.discoveryPrefix.empty() ? "homeassistant" : request.discoveryPrefix,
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
