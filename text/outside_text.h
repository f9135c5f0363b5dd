// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// Text that came from outside (typed, piped, read from a file or the
// Tankbuch) as a message may show it: a terminal takes control characters
// as commands, so none of them reaches it.

namespace pegulon {

// The text in German quotes, „…“, with every C0 and C1 control, DEL and
// every byte that is not part of valid UTF-8 written as \xHH (C1 controls
// as their code point, \u009b), so that nothing of it can move the cursor,
// retitle or recolour the terminal, and a NUL no longer ends the message.
// Invisible format controls (bidirectional overrides and isolates, zero
// widths, line separators) are written as their code point alike, \u202e.
std::string QuotedText(std::string_view text);

// The same escaping without the quotes, for a value that stands alone.
std::string EscapedText(std::string_view text);

// Whether the text is valid UTF-8: no overlong forms, surrogates or values
// beyond U+10FFFF, nothing cut off at the end.
bool IsUtf8(std::string_view text);

} // namespace pegulon
