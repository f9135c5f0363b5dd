// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

// The store's file as bytes on the disk: found, checked before it is read,
// read with a bound, and put aside under a new name when it cannot be used.
// Nothing here opens what is not a regular file.

namespace pegulon {

// The most a store may hold; anything larger is not read at all.
inline constexpr qint64 StoreSizeLimit = 1024 * 1024;

// The store of an application: <configuration folder>/<application>.conf,
// the folder being $XDG_CONFIG_HOME or ~/.config as for QSettings.
QString StoreFile(const QString& application);

// A file held open, closed when this ends.
class OpenFile {
public:
  OpenFile() = default;
  explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
  ~OpenFile();
  OpenFile(OpenFile&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  int Descriptor() const { return descriptor_; } // -1: none

private:
  int descriptor_ = -1;
};

struct StoreBytes {
  enum class State {
    Missing,    // no file there yet (a link to nothing counts as missing)
    Read,       // bytes holds the whole file
    NotRegular, // a folder, device, FIFO or socket: never opened
    Unusable,   // too large or no UTF-8 text: reason says which
    Unreadable  // could not be opened or read: reason says why
  };
  State state = State::Missing;
  QByteArray bytes;
  QString reason; // German, for every state but Missing and Read
  OpenFile file;  // with Read: the regular file the bytes came from, still open
};

StoreBytes ReadStoreBytes(const QString& file);

// Renames the file a store's path finally names (links followed, so that a
// link into dotfiles keeps pointing at the place of the fresh store) to
// "<name>.unlesbar-JJJJMMTT-hhmmss" in local time beside it, never over
// another file. The new path, or the German reason it could not be moved.
struct KeptAside {
  std::optional<QString> path;
  QString reason;
};
KeptAside KeepAside(const QString& file);

} // namespace pegulon
