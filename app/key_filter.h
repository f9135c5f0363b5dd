// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QKeyEvent;

namespace pegulon {

// The input fields take digits, the decimal comma and backspace as typed
// characters; every other character, control characters included, is
// dropped before it reaches the field, whether it comes as a key press or
// from a dead key, a compose sequence or an input method. Keys that type
// nothing (cursor keys, Delete, Home, End, Tab) are left alone. Pasting is
// not typing and is not filtered: the calculation checks what it gets.
class DigitKeyFilter : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  static bool Discards(const QKeyEvent& event);
};

} // namespace pegulon
