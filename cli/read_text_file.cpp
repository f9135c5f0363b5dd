// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/read_text_file.h"

#include "files/safe_write.h"
#include "text/outside_text.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pegulon::cli {

namespace {

// More than any maker's chart; a device read by mistake stops here.
constexpr std::size_t MaxBytes = 16 << 20;

std::string Reason(int error)
{
  switch (error) {
  case ENOENT:
    return "die Datei existiert nicht";
  case EACCES:
  case EPERM:
    return "keine Berechtigung";
  case EISDIR:
    return "dort steht ein Ordner";
  case ENOTDIR:
    return "ein Teil des Pfades ist kein Ordner";
  default:
    // The errors not named above share their wording with failed writes.
    return WriteFailureReason(error);
  }
}

} // namespace

FileText ReadTextFile(const std::string& path)
{
  // "-" reads standard input, whose descriptor belongs to the process, so each exit below closes
  // fd only where open() made it. O_NOCTTY keeps a terminal device named as the file from becoming
  // the controlling terminal.
  const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return {{}, Reason(errno)};
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal came before any byte was read; nothing is lost, so read again.
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      // close() may overwrite errno, so the reason is kept first.
      const int error = errno;
      if (fd != STDIN_FILENO)
        ::close(fd);
      return {{}, Reason(error)};
    }
    if (n == 0)
      break;
    text.append(buffer, static_cast<std::size_t>(n));
    // Checked after the append, so the text outgrows the limit by one buffer at most before the
    // read stops, even on an endless device. Exactly 16 << 20 bytes still pass.
    if (text.size() > MaxBytes) {
      if (fd != STDIN_FILENO)
        ::close(fd);
      return {{}, "die Datei ist größer als 16 MB"};
    }
  }
  if (fd != STDIN_FILENO)
    ::close(fd);
  return {std::move(text), {}};
}

std::optional<chart::MakerChart> LoadMakerChart(const std::string& file, std::string& error)
{
  const FileText read = ReadTextFile(file);
  if (!read.text) {
    error = "--tabelle " + QuotedText(file) + ": die Datei lässt sich nicht lesen: " + read.reason;
    return std::nullopt;
  }
  chart::MakerChartRead parsed = chart::ReadMakerChart(*read.text);
  // error is written only on failure; on success the caller's string stays as it was.
  if (!parsed.chart)
    error = "--tabelle " + QuotedText(file) + ": " + parsed.error;
  return std::move(parsed.chart);
}

} // namespace pegulon::cli
