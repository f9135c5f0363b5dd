// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

// Lines from a sensor or a script on standard input, read in bounded
// pieces: a line of a gigabyte costs no more memory than one of ten bytes.

namespace pegulon::cli {

// Longer than any reading can sensibly be.
inline constexpr std::size_t LongestLine = 4096;

// Calls each(line, tooLong) for every line as it arrives, without its line
// break and a carriage return before it; the last line needs no line break.
// A line longer than LongestLine bytes comes as tooLong with nothing of it,
// and is never kept whole. each returns false to stop reading. beforeWait,
// where given, runs before every read that may wait for more input (to send
// the answers so far) and stops the reading when it returns false.
// Returns 0 at the end of the input or when stopped, else the errno of a
// failed read.
int ReadLines(int input, const std::function<bool(std::string_view line, bool tooLong)>& each,
              const std::function<bool()>& beforeWait = {});

} // namespace pegulon::cli
