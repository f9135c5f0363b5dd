// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/readings.h"

#include <span>
#include <string>

// Readings from a sensor or a script, one a line on standard input, each
// answered with one line on standard output as soon as it is read.

namespace pegulon::cli {

// Returns the exit status: 0 when every line was answered, 1 when a line
// was not (its output line is then empty, or JSON's error object, and its
// number is named on stderr) or the output cannot be written.
// tank: the D and L given once on the command line, which every line then
// leaves out; empty where each line brings its own.
int AnswerLines(int input, const ReadingAnswerer& answerer, std::span<const std::string> tank = {});

} // namespace pegulon::cli
