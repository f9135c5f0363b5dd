// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/event_log.h"

#include "tankbuch/time_text.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace pegulon::mqtt {

void LogEvent(std::string_view text)
{
  static const bool journal = std::getenv("JOURNAL_STREAM") != nullptr;
  std::string line = journal ? std::string() : LocalIsoText(NowUtc()) + " ";
  line += "pegulon: ";
  line += text;
  line += '\n';
  // One write, so that lines of two bridges sharing a log never interleave.
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    done += static_cast<std::size_t>(n);
  }
}

} // namespace pegulon::mqtt
