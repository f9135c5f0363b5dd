// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch_window/entry_table_model.h"

#include <QUndoCommand>

#include <functional>
#include <map>
#include <memory>
#include <variant>

namespace pegulon {

class Tankbuch;

using Entry = std::variant<ReadingInput, DeliveryInput>;

// What the undoable changes share: the store, the tank, and the entries
// they act on. An entry deleted and brought back by undo gets a new id in
// the store; every change that names it follows it there.
class EntryChanges {
public:
  using Reporter = std::function<void(const QString& error)>;
  EntryChanges(Tankbuch& book, std::int64_t tankId, Reporter report);

  std::shared_ptr<EntryKey> Handle(const EntryKey& key);
  void Moved(const std::shared_ptr<EntryKey>& handle, std::int64_t newId);

  // Each gives the store's German reason when nothing was stored.
  QString Add(const Entry& entry, std::int64_t& id);
  QString Change(const EntryKey& key, const Entry& entry);
  QString Delete(const EntryKey& key);
  void Report(const QString& error) const { report_(error); }

private:
  Tankbuch& book_;
  std::int64_t tankId_;
  Reporter report_;
  std::map<EntryKey, std::weak_ptr<EntryKey>> handles_;
};

// One change as the user made it, done already when it is pushed.
class EntryCommand : public QUndoCommand {
public:
  enum class Action { Add, Change, Delete };
  // before: the entry as stored (Change, Delete); after: as it becomes (Add, Change).
  EntryCommand(EntryChanges& changes, Action action, std::shared_ptr<EntryKey> entry, Entry before, Entry after);

  void undo() override;
  void redo() override;

private:
  void Apply(bool forward);

  EntryChanges& changes_;
  Action action_;
  std::shared_ptr<EntryKey> entry_;
  Entry before_;
  Entry after_;
  bool done_ = true; // the first redo, from push, has nothing left to do
};

} // namespace pegulon
