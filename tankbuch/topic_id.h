// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// A tank's name as one level of an MQTT topic and the base of Home
// Assistant's unique ids. The Tankbuch stores it with the tank when the
// tank is made, so that a later rule never moves a tank's topics and
// entities, and refuses a new tank whose id another tank already has.

namespace pegulon {

// Lower case, German letters spelt out (ä ae, ö oe, ü ue, ß ss), and every
// other character outside a-z, 0-9, "_" and "-" (a byte that is no UTF-8
// counts as one) an "_": "Öltank Süd" is "oeltank_sued".
std::string TopicId(std::string_view tankName);

// The rule of the tanks made before the ids were stored: every character
// outside a-z, 0-9, "_" and "-" an "_", German letters too.
std::string FirstTopicId(std::string_view tankName);

} // namespace pegulon
