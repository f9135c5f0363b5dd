// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// The faults a real disk has, made for real in a test folder: a full or
// read-only file system (a small tmpfs, as root), a file size limit (for
// anyone), a device node (as root).

namespace pegulon::test {

inline bool IsRoot() { return ::geteuid() == 0; }

// A file's bytes, empty where it cannot be read.
inline QByteArray Contents(const QString& file)
{
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Lays a file down as a test's starting point; a test that cannot do that
// has no point going on.
inline void Put(const QString& file, const QByteArray& bytes)
{
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
    qFatal("cannot prepare %s", qPrintable(file));
}

// A tmpfs of a few kilobytes mounted on a folder for as long as the object
// lives; Why() says why it could not be mounted.
class SmallTmpfs {
public:
  SmallTmpfs(const QString& folder, int kilobytes) : folder_(folder.toLocal8Bit())
  {
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (!IsRoot())
      why_ = QStringLiteral("mounting a small tmpfs needs root");
    else if (::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) != 0)
      why_ = QStringLiteral("cannot mount a tmpfs here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
  }
  ~SmallTmpfs()
  {
    if (Mounted())
      ::umount2(folder_.constData(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool Mounted() const { return why_.isEmpty(); }
  const QString& Why() const { return why_; }

  // Keeps what is on it, but nothing can be written any more.
  bool MakeReadOnly()
  {
    return Mounted() && ::mount(nullptr, folder_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

private:
  QByteArray folder_;
  QString why_;
};

// Fills the file system that holds the folder of `filler` with that file,
// leaving `room` bytes.
inline bool FillUp(const QString& filler, qint64 room)
{
  struct statvfs space {};
  const QByteArray path = filler.toLocal8Bit();
  const QByteArray folder = path.left(path.lastIndexOf('/'));
  if (::statvfs(folder.constData(), &space) != 0)
    return false;
  const qint64 free = qint64(space.f_bavail) * qint64(space.f_frsize);
  if (free <= room)
    return true;
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  const QByteArray block(4096, 'x');
  qint64 left = free - room;
  bool ok = true;
  while (ok && left > 0) {
    const ssize_t n = ::write(fd, block.constData(), size_t(std::min<qint64>(left, block.size())));
    ok = n > 0;
    left -= n;
  }
  return ::close(fd) == 0 && ok;
}

// Files larger than the limit cannot be written, as on a full disk: writes
// fail with EFBIG.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes)
  {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit()
  {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
};

// A character device with the numbers of /dev/null, so that writing into it
// by mistake harms nothing. Needs root.
inline bool MakeNullDevice(const QString& path)
{
  return ::mknod(path.toLocal8Bit().constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

inline bool IsCharDevice(const QString& path)
{
  struct stat info {};
  return ::lstat(path.toLocal8Bit().constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

} // namespace pegulon::test
