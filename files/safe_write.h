// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// Writing a whole file without ever leaving a half-written one, and without
// touching what is not a regular file unless asked to.

namespace pegulon {

enum class NonRegularTarget {
  WriteInto, // a device, FIFO or socket is written straight into (a printer, /dev/stdout)
  Refuse     // anything but a regular file is left alone and reported
};

struct WriteOutcome {
  bool written = false;
  std::string reason; // German, strerror-level: "keine Berechtigung", "kein Platz mehr auf dem Gerät", …
};

// Writes bytes to path. A regular file is replaced atomically (a temporary
// file beside it, synced, renamed over it) and keeps its mode; a symlink is
// followed and its target replaced, the link kept; "-" is standard output.
// On failure an existing regular file is left whole.
WriteOutcome WriteFileSafely(const std::string& path, std::string_view bytes,
                             NonRegularTarget nonRegular = NonRegularTarget::WriteInto);

} // namespace pegulon
