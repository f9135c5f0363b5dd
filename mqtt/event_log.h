// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

// The bridge's log: one line per event on standard error, the local time in
// front, except under systemd, whose journal stamps every line itself.

namespace pegulon::mqtt {

void LogEvent(std::string_view text);

} // namespace pegulon::mqtt
