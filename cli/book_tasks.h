// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/arguments.h"
#include "files/safe_write.h"

#include <cstdint>
#include <optional>
#include <string>

// The Tankbuch's tasks of the command line: a tank made or changed, a reading
// or a delivery added, the log or the forecast printed. Every value is read
// before the store is opened, so that a typing error leaves it untouched.

namespace pegulon::cli {

struct BookOutcome {
  int status = 0;         // 0 done, 1 a value or the store failed
  std::string text;       // what to write, on success
  std::string file = "-"; // where to write it: standard output, or --csv's file
  std::string error;      // German, without the program name
  std::string notice;     // German: a damaged or foreign file was put aside
  ByteSource stream = {}; // where set, what to write, made as it is written, in place of text
};

BookOutcome RunBookTask(const Request& request);

// The period of --buch-alle in seconds, for the sensor's stream and the MQTT
// bridge alike; nothing for a text that is no whole number of minutes in
// range, which PeriodError then explains after the quoted text.
std::optional<std::int64_t> PeriodSeconds(const std::string& text);
extern const char* const PeriodError;

} // namespace pegulon::cli
