// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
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
  std::string reason;        // German, strerror-level: "keine Berechtigung", "kein Platz mehr auf dem Gerät", …
  bool sourceFailed = false; // the bytes could not be made: reason is the source's own
};

// Writes bytes to path. A regular file is replaced atomically (a temporary
// file beside it, synced, renamed over it, the folder synced) and keeps its
// mode and, where allowed, its owner; a file the user may not write is left
// alone. A symlink is followed and its target replaced, the link kept; a
// link to a file not yet there makes that file. "-" is standard output.
// On failure an existing regular file is left whole and no temporary file
// stays behind.
//
// WriteInto opens a device or FIFO without waiting: a FIFO that has no
// reader is waited for up to NoReaderWait and then reported, never blocked
// on. Once open, writing waits for the reader as any pipe writer does. A
// reader that goes away is reported ("die Gegenseite hat die Verbindung
// geschlossen"), never a SIGPIPE.
WriteOutcome WriteFileSafely(const std::string& path, std::string_view bytes,
                             NonRegularTarget nonRegular = NonRegularTarget::WriteInto);

inline constexpr int NoReaderWaitMilliseconds = 2000;

// A piece of the output; false where it could not be written, and then
// nothing more should be sent.
using ByteSink = std::function<bool(std::string_view)>;
// Hands the output to the sink piece by piece, so that it never has to be
// held whole; returns empty when done, else a German reason why not.
using ByteSource = std::function<std::string(const ByteSink&)>;

// WriteFileSafely for output made on the way: a regular file is replaced
// only once the source has finished, and left whole where it fails. What
// went to standard output, a device or a FIFO before a failure stays there.
WriteOutcome WriteFileStreamed(const std::string& path, const ByteSource& produce,
                               NonRegularTarget nonRegular = NonRegularTarget::WriteInto);

// The file a path finally names, links followed (relative links against
// the folder of the link); the last link's target where it points at
// nothing yet. Empty, with errno set, for a link loop or an unreadable link.
std::string FinalTarget(const std::string& path);

// The German reason for an errno value, as WriteFileSafely reports it.
std::string WriteFailureReason(int error);

} // namespace pegulon
