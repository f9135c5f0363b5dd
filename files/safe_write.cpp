// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/safe_write.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pegulon {

namespace {

std::string Reason(int error)
{
  switch (error) {
  case EACCES:
  case EPERM:
    return "keine Berechtigung";
  case ENOSPC:
  case EDQUOT:
    return "kein Platz mehr auf dem Gerät";
  case ENOENT:
    return "der Ordner existiert nicht";
  case ENOTDIR:
    return "ein Teil des Pfades ist kein Ordner";
  case EISDIR:
    return "dort steht ein Ordner";
  case EROFS:
    return "das Dateisystem ist schreibgeschützt";
  case EFBIG:
    return "die Datei wird zu groß";
  case EPIPE:
    return "die Gegenseite hat die Verbindung geschlossen";
  case ENAMETOOLONG:
    return "der Name ist zu lang";
  case ELOOP:
    return "zu viele verkettete Verknüpfungen";
  default:
    return std::strerror(error);
  }
}

WriteOutcome Failed(int error) { return {false, Reason(error)}; }

bool WriteAll(int fd, std::string_view bytes)
{
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The file a path finally names, links followed; the path itself where the
// last link points at nothing yet (a link to a file still to be made).
std::string ResolvedTarget(const std::string& path)
{
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return current;
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(current.c_str(), buffer, sizeof buffer - 1);
    if (length < 0)
      return current;
    std::string link(buffer, static_cast<std::size_t>(length));
    if (!link.empty() && link.front() != '/') {
      const auto slash = current.rfind('/');
      link = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + link;
    }
    current = link;
  }
  return current;
}

WriteOutcome WriteInto(int fd, std::string_view bytes)
{
  if (!WriteAll(fd, bytes))
    return Failed(errno);
  return {true, {}};
}

} // namespace

WriteOutcome WriteFileSafely(const std::string& path, std::string_view bytes, NonRegularTarget nonRegular)
{
  if (path == "-")
    return WriteInto(STDOUT_FILENO, bytes);

  const std::string target = ResolvedTarget(path);
  struct stat info {};
  const bool exists = ::stat(target.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode))
      return Failed(EISDIR);
    if (nonRegular == NonRegularTarget::Refuse)
      return {false, "dort steht keine gewöhnliche Datei (ein Gerät, eine Pipe oder ein Socket)"};
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
      return Failed(errno);
    const WriteOutcome outcome = WriteInto(fd, bytes);
    ::close(fd);
    return outcome;
  }

  // A temporary file beside the target, so that the rename stays on one
  // file system; mkstemp gives it mode 600, which the target's replaces.
  std::string temporary = target + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0)
    return Failed(errno);
  mode_t mode = 0666;
  if (exists) {
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  const bool ok = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  const int writeError = errno;
  if (::close(fd) != 0 && ok) {
    const int closeError = errno;
    ::unlink(temporary.c_str());
    return Failed(closeError);
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return Failed(writeError);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temporary.c_str());
    return Failed(renameError);
  }
  return {true, {}};
}

} // namespace pegulon
