// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QKeyEvent;

namespace pegulon {

// Number fields take digits, the decimal comma and backspace as typed
// characters; every other character, control characters included, is
// dropped before it reaches the field, whether it comes as a key press or
// from a dead key, a compose sequence or an input method. Keys that type
// nothing (cursor keys, Delete, Home, End, Tab) are left alone. Pasting is
// not typing and is not filtered: whoever reads the field checks what it
// gets. The main window's fields drop the editing shortcuts and Enter too,
// as they always did; other windows keep them.
class DigitKeyFilter : public QObject {
  Q_OBJECT
public:
  enum class EditingKeys { Dropped, Kept }; // select all, copy, cut, paste, undo, redo; Enter

  explicit DigitKeyFilter(QObject* parent, EditingKeys shortcuts = EditingKeys::Dropped)
      : QObject(parent), shortcuts_(shortcuts)
  {
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool Discards(const QKeyEvent& event) const;

  EditingKeys shortcuts_ = EditingKeys::Dropped;
};

} // namespace pegulon
