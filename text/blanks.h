// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

// Blanks around a value read from a line, a file or a message: spaces,
// tabs, and the CR and LF a line may end with.

namespace pegulon {

inline std::string_view TrimmedBlanks(std::string_view text)
{
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace pegulon
