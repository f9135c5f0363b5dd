// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/store_lock.h"

#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace pegulon {

namespace {

// Unreadable: empty or garbled, and too young to tell a program that ended
// from one writing it now.
enum class Owner { Gone, Stale, Living, Unreadable, NotAFile };

struct LockFileState {
  Owner owner = Owner::Gone;
  struct stat info {};
  qint64 pid = 0;
  qint64 age = 0; // ms
};

qint64 MillisecondsSince(const struct timespec& then)
{
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return (now.tv_sec - then.tv_sec) * 1000 + (now.tv_nsec - then.tv_nsec) / 1000000;
}

// QLockFile's own test of a living owner on this machine: the process is
// there and runs the program that wrote the lock (a pid taken over by
// another program after a restart is no owner).
bool IsRunning(qint64 pid, const QString& program)
{
  if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
    return false;
  const QString running = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
  return running.isEmpty() || program.isEmpty() || QFileInfo(running).fileName() == QFileInfo(program).fileName();
}

LockFileState Inspect(const QString& lockFile)
{
  LockFileState state;
  if (::lstat(lockFile.toLocal8Bit().constData(), &state.info) != 0)
    return state;
  if (!S_ISREG(state.info.st_mode)) {
    state.owner = Owner::NotAFile;
    return state;
  }
  QString host;
  QString program;
  const QLockFile probe(lockFile);
  if (!probe.getLockInfo(&state.pid, &host, &program)) {
    // Empty or garbled: a program that ended between making the lock and
    // writing its name into it, or one doing so right now. Only the age
    // tells them apart; a clock set back makes a date in the future.
    state.age = MillisecondsSince(state.info.st_mtim);
    state.owner = state.age > UnreadableLockMilliseconds || state.age < -UnreadableLockMilliseconds ? Owner::Stale
                                                                                                    : Owner::Unreadable;
    return state;
  }
  // A lock whose owner runs is never broken, however old: the owner may
  // have waited for a slow disk. One of another machine cannot be checked.
  const bool here = host.isEmpty() || host == QSysInfo::machineHostName();
  state.owner = here && !IsRunning(state.pid, program) ? Owner::Stale : Owner::Living;
  return state;
}

// Removes a leftover lock, unless another program has replaced it since it
// was inspected. The ".rmlock" beside it, QLockFile's guard while it
// removes a stale lock, is left over from the same end and would make the
// next QSettings wait half a minute.
void RemoveLeftover(const QString& lockFile, const LockFileState& inspected)
{
  const QByteArray guard = (lockFile + QStringLiteral(".rmlock")).toLocal8Bit();
  struct stat guardInfo {};
  if (::lstat(guard.constData(), &guardInfo) == 0 && S_ISREG(guardInfo.st_mode))
    ::unlink(guard.constData());
  const QByteArray path = lockFile.toLocal8Bit();
  struct stat now {};
  if (::lstat(path.constData(), &now) == 0 && now.st_ino == inspected.info.st_ino &&
      now.st_dev == inspected.info.st_dev && now.st_mtim.tv_sec == inspected.info.st_mtim.tv_sec &&
      now.st_mtim.tv_nsec == inspected.info.st_mtim.tv_nsec)
    ::unlink(path.constData());
}

QString NotAFileReason(const QString& lockFile, mode_t mode)
{
  const QString name = QFileInfo(lockFile).fileName();
  if (S_ISDIR(mode))
    return QStringLiteral("die Sperrdatei %1 ist ein Ordner").arg(name);
  return QStringLiteral("die Sperrdatei %1 ist keine gewöhnliche Datei").arg(name);
}

} // namespace

StoreLock::StoreLock(const QString& storeFile)
{
  const QString lockFile = storeFile + QStringLiteral(".lock");
  lock_ = std::make_unique<QLockFile>(lockFile);
  // QLockFile would take a lock older than its stale time for a leftover
  // even while its owner runs; which lock is left over is decided here.
  lock_->setStaleLockTime(0);
  // The lock is inspected before QLockFile sees it, which would warn about
  // a date in the future.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const LockFileState state = Inspect(lockFile);
    if (state.owner == Owner::NotAFile) {
      reason_ = NotAFileReason(lockFile, state.info.st_mode);
      return;
    }
    if (state.owner == Owner::Stale) {
      RemoveLeftover(lockFile, state);
      continue;
    }
    // An unreadable lock is waited on until it is either written or old.
    const int wait = state.owner == Owner::Living       ? LivingLockWaitMilliseconds
                     : state.owner == Owner::Unreadable ? int(UnreadableLockMilliseconds - state.age) + 20
                                                        : 0;
    if (lock_->tryLock(wait))
      return;
    const LockFileState after = Inspect(lockFile);
    if (after.owner == Owner::Gone && lock_->error() != QLockFile::LockFailedError) {
      // No lock file can be made here (a read-only or missing folder), so
      // no one else holds one; writing the store tells what is wrong.
      return;
    }
    if (after.owner == Owner::Living) {
      reason_ = QStringLiteral("von einem anderen laufenden Pegulon gesperrt (Prozess %1)").arg(after.pid);
      return;
    }
  }
  reason_ = QStringLiteral("die Sperrdatei %1 lässt sich nicht entfernen").arg(QFileInfo(lockFile).fileName());
}

StoreLock::~StoreLock() = default;

} // namespace pegulon
