// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The lock beside the store that QSettings takes while it writes the store
// ("Zisto.conf.lock", a QLockFile), taken the same way so that two running
// programs never write the store at once, but never waited on for long.
// QSettings itself waits without end on a lock it cannot break (measured
// with Qt 6.4: 31.9 s for an empty lock or a leftover ".rmlock", forever
// for a folder), so every save here checks the lock itself first: a lock
// whose owner on this machine has ended, or one that is empty or unreadable
// and older than UnreadableLockMilliseconds (or dated that far in the
// future), is left over from a program that ended while saving and is
// removed with its ".rmlock". A lock whose owner runs is never broken,
// whatever its age; it is waited on for LivingLockWaitMilliseconds.

namespace pegulon {

inline constexpr int UnreadableLockMilliseconds = 1000;
inline constexpr int LivingLockWaitMilliseconds = 500;

class StoreLock {
public:
  explicit StoreLock(const QString& storeFile);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  // True when the store may be written: the lock is held, or the folder
  // takes no lock file at all (read-only), so that no one else can hold it.
  bool Allows() const { return reason_.isEmpty(); }
  // German, when the store may not be written: "die Sperrdatei … ist ein
  // Ordner", "von einem anderen laufenden Pegulon gesperrt (Prozess 123)".
  const QString& Reason() const { return reason_; }

private:
  std::unique_ptr<QLockFile> lock_;
  QString reason_;
};

} // namespace pegulon
