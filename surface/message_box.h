// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace pegulon {

// The program's dialogs: modal, titled with the application's name, no
// icon. The event loop keeps running while one is open.

// A message with an OK button.
void ShowMessage(QWidget* parent, const QString& text);

// A question with two answers: true for the first, the default button that
// Enter presses; false for the other (Escape, the close box) and for a box
// closed by the program.
bool AskMessage(QWidget* parent, const QString& text, const QString& defaultAnswer, const QString& otherAnswer);

// A warning before a step that may be a mistake: true for goOn; back is
// what Enter, Escape and the close box answer.
bool AskBeforeGoingOn(QWidget* parent, const QString& text, const QString& goOn, const QString& back);

} // namespace pegulon
