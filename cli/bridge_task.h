// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/book_tasks.h"

// --mqtt: the bridge between a sensor's topic and the Tankbuch, run until a
// signal ends it. It lives in the program pegulon-mqtt, to which pegulon
// hands the call over, so that only the bridge loads libmosquitto and the
// TLS libraries behind it.

namespace pegulon::cli {

BookOutcome RunBridgeTask(const Request& request);

} // namespace pegulon::cli
