// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/entry_commands.h"

#include "tankbuch/tankbuch.h"
#include "tankbuch/time_text.h"

namespace pegulon {

namespace {

// Makes the edits of readings and deliveries undoable. An EntryCommand keeps the entry before and
// after the edit and a handle, an EntryKey shared by the commands that act on the same entry. When
// undo or redo adds an entry again, the store gives it a new id, and Moved writes that id into the
// shared key, so the other commands on the stack still reach the entry. Errors travel back as
// texts, an empty one meaning success, and end at the Reporter.
QString Reason(const Saved& saved) { return saved.saved ? QString() : QString::fromStdString(saved.error); }

QString Describe(EntryCommand::Action action, const Entry& entry)
{
  const bool delivery = std::holds_alternative<DeliveryInput>(entry);
  const QString what = delivery ? QStringLiteral("Lieferung") : QStringLiteral("Peilung");
  switch (action) {
  case EntryCommand::Action::Add:
    return what + QStringLiteral(" eintragen");
  case EntryCommand::Action::Change:
    return what + QStringLiteral(" ändern");
  case EntryCommand::Action::Delete:
    return what + QStringLiteral(" löschen");
  }
  return what;
}

} // namespace

EntryChanges::EntryChanges(Tankbuch& book, std::int64_t tankId, Reporter report)
    : book_(book), tankId_(tankId), report_(std::move(report))
{
}

std::shared_ptr<EntryKey> EntryChanges::Handle(const EntryKey& key)
{
  // The map holds weak pointers, so a key lives only while a command or caller holds it. A new or
  // expired slot gets a fresh handle.
  if (std::shared_ptr<EntryKey> known = handles_[key].lock())
    return known;
  auto handle = std::make_shared<EntryKey>(key);
  handles_[key] = handle;
  return handle;
}

void EntryChanges::Moved(const std::shared_ptr<EntryKey>& handle, std::int64_t newId)
{
  // The old slot goes before the id changes, as the handle's own value is what finds it. An entry
  // 7 brought back as 12 moves from slot 7 to slot 12.
  handles_.erase(*handle);
  handle->id = newId;
  handles_[*handle] = handle;
}

QString EntryChanges::Add(const Entry& entry, std::int64_t& id)
{
  const Saved saved = std::holds_alternative<ReadingInput>(entry)
                          ? book_.AddReading(tankId_, std::get<ReadingInput>(entry), NowUtc())
                          : book_.AddDelivery(tankId_, std::get<DeliveryInput>(entry), NowUtc());
  id = saved.id;
  // Nothing was added, so there is nothing to undo: the entry there stays.
  if (saved.alreadyThere)
    return std::holds_alternative<ReadingInput>(entry)
               ? QStringLiteral("Diese Peilung ist zu dieser Zeit schon eingetragen.")
               : QStringLiteral("Diese Lieferung ist zu dieser Zeit schon eingetragen.");
  return Reason(saved);
}

QString EntryChanges::Change(const EntryKey& key, const Entry& entry)
{
  // The key's kind and the entry's must agree: std::get throws when the variant holds the other
  // one.
  return Reason(key.delivery ? book_.ChangeDelivery(key.id, std::get<DeliveryInput>(entry), NowUtc())
                             : book_.ChangeReading(key.id, std::get<ReadingInput>(entry), NowUtc()));
}

QString EntryChanges::Delete(const EntryKey& key)
{
  return Reason(key.delivery ? book_.DeleteDelivery(key.id) : book_.DeleteReading(key.id));
}

EntryCommand::EntryCommand(EntryChanges& changes, Action action, std::shared_ptr<EntryKey> entry, Entry before,
                           Entry after)
    : changes_(changes), action_(action), entry_(std::move(entry)), before_(std::move(before)), after_(std::move(after))
{
  setText(Describe(action, action == Action::Add ? after_ : before_));
}

void EntryCommand::redo()
{
  if (done_) {
    done_ = false;
    return;
  }
  Apply(true);
}

void EntryCommand::undo() { Apply(false); }

// Forward does the change again, backward takes it back: an added entry is
// deleted, a deleted one added anew.
void EntryCommand::Apply(bool forward)
{
  // An Add done forward adds, and a Delete taken back adds too (false == false). The two other
  // pairings delete, and a Change never comes this far.
  const bool adds = (action_ == Action::Add) == forward && action_ != Action::Change;
  QString error;
  if (action_ == Action::Change) {
    error = changes_.Change(*entry_, forward ? after_ : before_);
  } else if (adds) {
    std::int64_t id = 0;
    error = changes_.Add(action_ == Action::Add ? after_ : before_, id);
    if (error.isEmpty())
      changes_.Moved(entry_, id);
  } else {
    error = changes_.Delete(*entry_);
  }
  if (!error.isEmpty())
    changes_.Report(error);
}

} // namespace pegulon
