// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// What a sensor publishes: a plain number ("57", "57.5", "57,5"), or JSON
// with the number (or a text holding it) at a dotted path such as
// "sensor.mm". Nothing here trusts the payload: a text, an empty payload,
// an infinite or oversized number is an error value with a German reason.

namespace pegulon::mqtt {

enum class Unit { Millimetre, Centimetre, Metre };

// A payload beyond this is refused before it is looked at; a sensor's JSON
// is a few hundred bytes.
inline constexpr std::size_t LargestPayload = 16384;

struct PayloadValue {
  std::optional<double> cm; // the value in centimetres
  std::string error;        // German, where there is none
};

// field: the dotted path into JSON, empty for a plain number.
PayloadValue ReadPayload(std::string_view payload, std::string_view field, Unit unit);

// "mm", "cm" or "m"; nothing for any other text.
std::optional<Unit> UnitFromName(std::string_view name);

} // namespace pegulon::mqtt

namespace pegulon::mqtt {

// The start of a payload for a message, quoted and escaped as all outside
// text is, cut after a few dozen bytes.
std::string QuotedPayload(std::string_view payload);

} // namespace pegulon::mqtt
