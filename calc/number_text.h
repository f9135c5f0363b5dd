// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Numbers as the German interface writes and reads them: decimal comma, no
// digit grouping, whatever locale the desktop runs in.

namespace pegulon {

// General format: at most 15 significant digits, trailing zeros dropped,
// exponent form (1E-05, 1E+15) below 0.0001 and from 10^15 on.
std::string NumberToText(double value);

// Room for any text NumberToText writes.
inline constexpr std::size_t NumberTextRoom = 32;

// NumberToText written into room of NumberTextRoom bytes, with `separator`
// in place of the comma: a batch of a million readings allocates nothing
// for them. Returns the end of the text.
char* WriteNumberText(double value, char* room, char separator = ',');

// A number as written above or by a fixed format, its whole part grouped
// in threes by a narrow no-break space (U+202F), as people read quantities:
// "7002,4" becomes "7 002,4". A text in exponent form is left as it is.
std::string GroupedThousands(std::string_view number);

// Digits with at most one decimal comma, optionally surrounded by blanks, with
// a leading sign and the exponent form NumberToText writes. Anything else,
// a decimal point included, is not a number.
std::optional<double> NumberFromText(std::string_view text);

// The same with `separator` as the only decimal separator: with '.', "1,5"
// is no number and "1.5" is 1.5.
std::optional<double> NumberFromText(std::string_view text, char separator);

} // namespace pegulon
