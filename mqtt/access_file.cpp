// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/access_file.h"

#include "files/safe_write.h"
#include "text/blanks.h"
#include "text/outside_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace pegulon::mqtt {

namespace {

// Reads the broker's credentials from the user's own file and returns either a complete Access or
// a German error, never both. ReadAccessFile opens the file once and makes all its checks on that
// descriptor: kind, owner, mode, then size. Only then does it read the text and parse it line by
// line, and the first line it cannot accept ends the whole read. Errors name the path and line
// number but not the line's text.
constexpr std::size_t LargestFile = 65536;

std::string OpenFailure(int error)
{
  switch (error) {
  case ENOENT:
    return "die Datei existiert nicht";
  case EACCES:
  case EPERM:
    return "keine Berechtigung, sie zu lesen";
  case ENOTDIR:
    return "ein Teil des Pfades ist kein Ordner";
  default:
    return WriteFailureReason(error);
  }
}

// A value in "…" keeps the blanks at its ends: a password may have them.
std::string_view Unquoted(std::string_view value)
{
  // The length check keeps a lone quote from counting as both opening and closing one. Only the
  // outer pair goes and there is no escaping: "a"b" yields a"b. The result is a view into the
  // caller's text.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return value.substr(1, value.size() - 2);
  return value;
}

// Owns the descriptor, so that each early return in ReadAccessFile closes it. Copies are forbidden
// because two owners would close the same number twice.
class File {
public:
  explicit File(int fd) : fd_(fd) {}
  ~File()
  {
    if (fd_ >= 0)
      ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  int fd() const { return fd_; }

private:
  int fd_;
};

} // namespace

AccessRead ReadAccessFile(const std::string& path)
{
  const std::string about = "--mqtt-zugang " + QuotedText(path) + ": ";
  // With O_NONBLOCK, opening a named pipe does not wait for a writer; the check for a regular file
  // then turns it down.
  const File file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.fd() < 0)
    return {.access = std::nullopt, .error = about + OpenFailure(errno)};
  // The owner and mode of what was opened, not of a name that may have
  // changed since; through a symlink, those of its target.
  struct stat status {};
  if (::fstat(file.fd(), &status) != 0)
    return {.access = std::nullopt, .error = about + OpenFailure(errno)};
  // A folder can be opened for reading, so it has to be caught here; asked before S_ISREG, it gets
  // its own message.
  if (S_ISDIR(status.st_mode))
    return {.access = std::nullopt, .error = about + "dort steht ein Ordner, keine Datei"};
  if (!S_ISREG(status.st_mode))
    return {.access = std::nullopt, .error = about + "keine gewöhnliche Datei"};
  // Whoever may write the file may set its CA to their own, as ssh knows.
  if (status.st_uid != ::geteuid())
    return {.access = std::nullopt,
            .error = about + "die Datei gehört nicht dir, sondern dem Benutzer Nummer " +
                     std::to_string(status.st_uid) + "; nur eine eigene wird gelesen"};
  // Any single bit for group or others is enough: 0640 is refused, 0600 and 0400 pass.
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    return {.access = std::nullopt,
            .error = about + "Gruppe oder andere dürfen auf die Datei zugreifen (Modus " + mode + "); mit „chmod 600 " +
                     EscapedText(path) + "“ darf es nur ihr Besitzer"};
  }
  if (status.st_size > static_cast<off_t>(LargestFile))
    return {.access = std::nullopt, .error = about + "die Datei ist größer als 64 KiB"};
  std::string text(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t got = 0;
  // A read may deliver less than asked for, so it goes on from got, and a signal only repeats it.
  while (got < text.size()) {
    const ssize_t n = ::read(file.fd(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    got += static_cast<std::size_t>(n);
  }
  // If the file shrank since fstat, this cuts off the zero bytes left from the buffer.
  text.resize(got);

  Access access;
  std::size_t lineNumber = 0;
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = TrimmedBlanks(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Counted before blank lines and comments are skipped, so the number matches an editor's.
    ++lineNumber;
    if (line.empty() || line.front() == '#')
      continue;
    // The first equals sign divides the line, so a value may contain more of them. A key given
    // twice keeps its last value.
    const std::size_t equals = line.find('=');
    const std::string key(TrimmedBlanks(line.substr(0, equals)));
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : Unquoted(TrimmedBlanks(line.substr(equals + 1)));
    // The line itself is never shown: it may hold the password.
    const std::string where = about + "Zeile " + std::to_string(lineNumber) + ": ";
    if (equals == std::string_view::npos)
      return {.access = std::nullopt, .error = where + "erwartet „benutzer = …“, „passwort = …“ oder „ca = …“"};
    if (key == "benutzer")
      access.user = value;
    else if (key == "passwort")
      access.password = value;
    else if (key == "ca")
      access.caFile = value;
    else
      return {.access = std::nullopt, .error = where + "unbekannter Eintrag, möglich sind benutzer, passwort und ca"};
  }
  // Checked after the loop because the entries may come in any order. A user without a password is
  // accepted.
  if (!access.password.empty() && access.user.empty())
    return {.access = std::nullopt, .error = about + "ein Passwort braucht einen Benutzer"};
  return {.access = std::move(access), .error = {}};
}

} // namespace pegulon::mqtt
