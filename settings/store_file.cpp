// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/store_file.h"

#include "files/safe_write.h"

#include <QDateTime>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pegulon {

namespace {

// Finds the store on the disk, reads it within a size bound and moves an unusable one out of the
// way. ReadStoreBytes turns every outcome into a StoreBytes, so a caller looks at the state first
// and at bytes and file only for Read; the small helpers build the failing states with their
// German reasons. KeepAside works on the path alone, opens nothing and shares no state with the
// reading.
QString Reason(int error) { return QString::fromStdString(WriteFailureReason(error)); }

QString NonRegularReason(mode_t mode)
{
  if (S_ISDIR(mode))
    return QStringLiteral("dort steht ein Ordner");
  if (S_ISCHR(mode) || S_ISBLK(mode))
    return QStringLiteral("dort steht keine gewöhnliche Datei, sondern ein Gerät");
  if (S_ISFIFO(mode))
    return QStringLiteral("dort steht keine gewöhnliche Datei, sondern eine Pipe");
  if (S_ISSOCK(mode))
    return QStringLiteral("dort steht keine gewöhnliche Datei, sondern ein Socket");
  return QStringLiteral("dort steht keine gewöhnliche Datei");
}

// UTF-8 without NUL bytes: what QSettings writes and reads back unchanged.
bool IsText(const QByteArray& bytes)
{
  // NUL is valid UTF-8, so the decoder below would let it through.
  if (bytes.contains('\0'))
    return false;
  // Stateless makes a sequence cut off at the end of the bytes an error; otherwise the decoder
  // would hold it back for a next call.
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  // decode() only returns a proxy; turning it into a QString runs the conversion, and hasError()
  // knows nothing before that.
  [[maybe_unused]] const QString text = decoder.decode(bytes);
  return !decoder.hasError();
}

StoreBytes Unreadable(int error)
{
  return {.state = StoreBytes::State::Unreadable, .bytes = {}, .reason = Reason(error), .file = {}};
}

StoreBytes Unusable(const QString& reason)
{
  return {.state = StoreBytes::State::Unusable, .bytes = {}, .reason = reason, .file = {}};
}

const QString TooLarge = QStringLiteral("die Datei ist größer als 1 MB");

} // namespace

OpenFile::~OpenFile()
{
  if (descriptor_ >= 0)
    ::close(descriptor_);
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept
{
  if (this != &other) {
    // The descriptor held so far has no other owner, so it is closed before it is overwritten; the
    // self-check keeps a move onto itself from closing the file.
    if (descriptor_ >= 0)
      ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

QString StoreFile(const QString& application)
{
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + application +
         QStringLiteral(".conf");
}

// Checks by path first, then again on the open descriptor, because the file can be exchanged or
// grow in between. Exactly 1048576 bytes are accepted, one more is Unusable.
StoreBytes ReadStoreBytes(const QString& file)
{
  const QByteArray path = file.toLocal8Bit();
  struct stat info {};
  if (::stat(path.constData(), &info) != 0)
    return errno == ENOENT ? StoreBytes{} : Unreadable(errno);
  if (!S_ISREG(info.st_mode))
    return {.state = StoreBytes::State::NotRegular, .bytes = {}, .reason = NonRegularReason(info.st_mode), .file = {}};
  if (info.st_size > StoreSizeLimit)
    return Unusable(TooLarge);

  // Whatever took the place of the file since the check is not opened
  // blocking, and is read no further than the limit.
  OpenFile opened(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  const int fd = opened.Descriptor();
  // A file that vanished after the stat counts as Missing, just like one that was never there.
  if (fd < 0)
    return errno == ENOENT ? StoreBytes{} : Unreadable(errno);
  StoreBytes result{.state = StoreBytes::State::Read, .bytes = {}, .reason = {}, .file = {}};
  // fstat asks about the object really opened, whatever the path names by now.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result = {
        .state = StoreBytes::State::NotRegular, .bytes = {}, .reason = NonRegularReason(info.st_mode), .file = {}};
  } else {
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0) {
        // Replacing the whole result also drops the bytes read so far, so half a file is never
        // handed on.
        result = Unreadable(errno);
        break;
      }
      if (n == 0)
        break;
      result.bytes.append(buffer, n);
      // Checked after each piece, so a file growing while it is read costs at most one 64 KiB
      // buffer beyond the limit.
      if (result.bytes.size() > StoreSizeLimit) {
        result = Unusable(TooLarge);
        break;
      }
    }
  }
  if (result.state == StoreBytes::State::Read && !IsText(result.bytes))
    return Unusable(QStringLiteral("die Datei ist kein UTF-8-Text"));
  // Only a successful read passes the descriptor on; in the other cases opened closes it on
  // return.
  if (result.state == StoreBytes::State::Read)
    result.file = std::move(opened);
  return result;
}

KeptAside KeepAside(const QString& file)
{
  const std::string target = FinalTarget(file.toStdString());
  if (target.empty())
    return {.path = std::nullopt, .reason = Reason(errno)};
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  const QString base = QString::fromStdString(target) + QStringLiteral(".unlesbar-") + stamp;
  // Two stores put aside within one second get the same stamp: the first takes the plain name, the
  // next "-2", and so on up to "-99".
  for (int attempt = 1; attempt < 100; ++attempt) {
    const QString aside = attempt == 1 ? base : base + u'-' + QString::number(attempt);
    const QByteArray asidePath = aside.toLocal8Bit();
    // The kernel tests for an existing name and renames in one step, so no file can appear in
    // between and be overwritten.
    if (::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, asidePath.constData(), RENAME_NOREPLACE) == 0)
      return {.path = aside, .reason = {}};
    if (errno == EEXIST)
      continue;
    // File systems without RENAME_NOREPLACE: a hard link never replaces.
    if (errno == EINVAL && ::link(target.c_str(), asidePath.constData()) == 0) {
      ::unlink(target.c_str());
      return {.path = aside, .reason = {}};
    }
    // Here errno may come from link(), which also reports a taken name this way.
    if (errno == EEXIST)
      continue;
    return {.path = std::nullopt, .reason = Reason(errno)};
  }
  return {.path = std::nullopt, .reason = Reason(EEXIST)};
}

} // namespace pegulon
