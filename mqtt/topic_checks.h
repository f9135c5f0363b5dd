// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// The topics and prefixes of a command line, checked before the bridge
// connects: a broker drops a subscription or a publication it cannot take
// without a word, so a wrong one is refused at the start, named.

namespace pegulon::mqtt {

// A German reason, empty where the sensor's topic can be read.
std::string SensorTopicError(std::string_view topic);

// A German reason, empty where the prefix can begin published topics.
std::string PrefixError(std::string_view prefix);

// Whether the sensor's topic lies under the prefix, where the bridges of
// the Tankbuch publish: reading it would answer its own states.
bool UnderPrefix(std::string_view topic, std::string_view prefix);

// The library's result code in German.
std::string LibraryErrorText(int code);

} // namespace pegulon::mqtt
