// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// Text that came from outside (typed, piped, read from a file or the
// Tankbuch) as a message may show it: a terminal takes control characters
// as commands, so none of them reaches it.

namespace pegulon {

// The text with every C0 and C1 control, DEL and every byte that is not
// part of valid UTF-8 written as \xHH (C1 controls as their code point,
// \u009b, and so the invisible format controls: bidirectional overrides and
// isolates, zero widths, line separators, \u202e), so that nothing of it can
// move the cursor, retitle or recolour the terminal, turn the text after it
// around or hide in it, and a NUL no longer ends it. Text that needs none of
// this comes back as it is.
std::string EscapedText(std::string_view text);

// Whether EscapedText would change the text.
bool NeedsEscaping(std::string_view text);

// The longest value a message quotes, in characters; a longer one is cut
// there and ends in "…".
inline constexpr std::size_t LongestQuotedValue = 200;

// The text escaped in German quotes, „…“, for a message, cut after
// LongestQuotedValue characters.
std::string QuotedText(std::string_view text);

// Whether the text is valid UTF-8: no overlong forms, surrogates or values
// beyond U+10FFFF, nothing cut off at the end.
bool IsUtf8(std::string_view text);

} // namespace pegulon
