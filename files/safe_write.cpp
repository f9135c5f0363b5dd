// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/safe_write.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pegulon {

namespace {

WriteOutcome Failed(int error) { return {.written = false, .reason = WriteFailureReason(error)}; }

WriteOutcome Failed(std::string reason) { return {.written = false, .reason = std::move(reason)}; }

constexpr WriteOutcome Written() { return {.written = true, .reason = {}}; }

WriteOutcome SourceFailed(std::string reason)
{
  return {.written = false, .reason = std::move(reason), .sourceFailed = true};
}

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

// A reader that has gone away must end in a reason, not in SIGPIPE killing
// the program: the signal is held back while writing and a SIGPIPE this
// write raised is taken off again.
WriteOutcome WriteToDescriptor(int fd, const ByteSource& produce)
{
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t pending;
  sigemptyset(&pending);
  sigpending(&pending);
  const bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;
  sigset_t previousMask;
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
  int error = 0;
  const std::string failed = produce([&](std::string_view bytes) {
    if (WriteAll(fd, bytes))
      return true;
    error = errno;
    return false;
  });
  const bool ok = error == 0 && failed.empty();
  if (!ok && error == EPIPE && !pendingBefore) {
    const timespec noWait{};
    while (sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  if (error != 0)
    return Failed(error);
  return failed.empty() ? Written() : SourceFailed(failed);
}

std::string FolderOf(const std::string& path)
{
  const auto slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string NonRegularReason(mode_t mode)
{
  if (S_ISCHR(mode) || S_ISBLK(mode))
    return "dort steht keine gewöhnliche Datei, sondern ein Gerät";
  if (S_ISFIFO(mode))
    return "dort steht keine gewöhnliche Datei, sondern eine Pipe";
  if (S_ISSOCK(mode))
    return "dort steht keine gewöhnliche Datei, sondern ein Socket";
  return "dort steht keine gewöhnliche Datei";
}

// Devices and FIFOs are opened without blocking: a FIFO nobody reads from
// would otherwise hold the program forever. A reader may come a moment
// later (a print command started after us), so the open is retried for a
// short while. Once open, writes block again as a pipe writer's should.
WriteOutcome WriteIntoSpecialFile(const std::string& target, bool fifo, const ByteSource& produce)
{
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(NoReaderWaitMilliseconds);
  int fd = -1;
  for (;;) {
    fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0)
      break;
    if (errno == EINTR)
      continue;
    if (errno == ENXIO && fifo && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    return Failed(errno);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    const int error = errno;
    ::close(fd);
    return Failed(error);
  }
  const WriteOutcome outcome = WriteToDescriptor(fd, produce);
  ::close(fd);
  return outcome;
}

// The new content is renamed over the old only once it is on the disk, and
// the folder is synced after, so that a crash leaves either file whole.
WriteOutcome ReplaceRegularFile(const std::string& target, const struct stat* existing, const ByteSource& produce)
{
  const std::string folder = FolderOf(target);
  // Hidden and beside the target, so that the rename stays on one file
  // system; mkstemp picks a name no other file has and gives it mode 600.
  std::string name = NameOf(target);
  if (name.size() > NAME_MAX - 16)
    name.resize(NAME_MAX - 16);
  std::string temporary = folder + "/." + name + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0)
    return Failed(errno);

  mode_t mode = 0666;
  if (existing) {
    mode = existing->st_mode & 07777;
    // Root saving a user's file must not hand it over to root; anyone else
    // cannot give a file away, and then it simply becomes theirs.
    if ((existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) &&
        ::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
      // not allowed to give it away: the new file stays the writer's
    }
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  int writeError = 0;
  const std::string failed = produce([&](std::string_view bytes) {
    if (WriteAll(fd, bytes))
      return true;
    writeError = errno;
    return false;
  });
  if (!failed.empty() && writeError == 0) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return SourceFailed(failed);
  }
  errno = writeError;
  bool ok = writeError == 0 && ::fchmod(fd, mode) == 0;
  while (ok && ::fsync(fd) != 0) {
    if (errno != EINTR)
      ok = false;
  }
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return Failed(error);
  }
  // Some file systems cannot sync a folder; the file itself is on the disk.
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return Written();
}

} // namespace

std::string WriteFailureReason(int error)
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
  case ENXIO:
    return "niemand liest am anderen Ende";
  case ENAMETOOLONG:
    return "der Name ist zu lang";
  case ELOOP:
    return "zu viele verkettete Verknüpfungen";
  case EIO:
    return "Ein-/Ausgabefehler des Geräts";
  case EBADF:
    return "sie ist geschlossen";
  case ECONNRESET:
    return "die Gegenseite hat die Verbindung abgebrochen";
  case EAGAIN:
    return "das Ziel nimmt gerade nichts an";
  case EBUSY:
  case ETXTBSY:
    return "die Datei ist gerade belegt";
  case ENOMEM:
    return "zu wenig Arbeitsspeicher";
  case EMFILE:
  case ENFILE:
    return "zu viele offene Dateien";
  case EINVAL:
    return "das Ziel nimmt so nichts an";
  default:
    // The system's own text is English; its number lets one look it up.
    return "Systemfehler " + std::to_string(error);
  }
}

std::string FinalTarget(const std::string& path)
{
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return current;
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(current.c_str(), buffer, sizeof buffer);
    if (length < 0)
      return {};
    if (static_cast<std::size_t>(length) == sizeof buffer) {
      errno = ENAMETOOLONG;
      return {};
    }
    std::string link(buffer, static_cast<std::size_t>(length));
    if (link.empty()) {
      errno = ENOENT;
      return {};
    }
    if (link.front() != '/')
      link = FolderOf(current) + "/" + link;
    current = std::move(link);
  }
  errno = ELOOP;
  return {};
}

WriteOutcome WriteFileSafely(const std::string& path, std::string_view bytes, NonRegularTarget nonRegular)
{
  return WriteFileStreamed(
      path, [bytes](const ByteSink& write) { return write(bytes) ? std::string() : std::string("-"); }, nonRegular);
}

WriteOutcome WriteFileStreamed(const std::string& path, const ByteSource& produce, NonRegularTarget nonRegular)
{
  if (path == "-")
    return WriteToDescriptor(STDOUT_FILENO, produce);
  if (path.empty())
    return Failed(ENOENT);

  const std::string target = FinalTarget(path);
  if (target.empty())
    return Failed(errno);
  struct stat info {};
  const bool exists = ::stat(target.c_str(), &info) == 0;
  if (!exists && errno != ENOENT)
    return Failed(errno);
  if (exists && S_ISDIR(info.st_mode))
    return Failed(EISDIR);
  if (exists && !S_ISREG(info.st_mode)) {
    if (nonRegular == NonRegularTarget::Refuse)
      return Failed(NonRegularReason(info.st_mode));
    return WriteIntoSpecialFile(target, S_ISFIFO(info.st_mode), produce);
  }
  // A file made read-only is kept as it is, though its folder would let
  // a rename replace it.
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
    return Failed(errno);
  return ReplaceRegularFile(target, exists ? &info : nullptr, produce);
}

} // namespace pegulon
