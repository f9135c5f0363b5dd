// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/readings.h"

// Readings from a sensor or a script, one a line on standard input, each
// answered with one line on standard output as soon as it is read.

namespace pegulon::cli {

// Returns the exit status: 0 when every line was answered, 1 when a line
// was not (its output line is then empty, or JSON's error object, and its
// number is named on stderr) or the output cannot be written.
int AnswerLines(int input, const ReadingAnswerer& answerer);

} // namespace pegulon::cli
