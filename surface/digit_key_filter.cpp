// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/digit_key_filter.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <algorithm>

namespace pegulon {

namespace {

bool IsAcceptedCharacter(QChar c) { return (c >= u'0' && c <= u'9') || c == u',' || c == u'\b'; }

bool MovesOrDeletes(int key) { return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete; }

bool IsEditingKey(const QKeyEvent& event)
{
  if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
    return true;
  for (const auto key : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                         QKeySequence::Undo, QKeySequence::Redo})
    if (event.matches(key))
      return true;
  return false;
}

} // namespace

bool DigitKeyFilter::Discards(const QKeyEvent& event) const
{
  if (MovesOrDeletes(event.key()))
    return false;
  if (shortcuts_ == EditingKeys::Kept && IsEditingKey(event))
    return false;
  const QString text = event.text();
  if (!text.isEmpty())
    return !std::all_of(text.begin(), text.end(), IsAcceptedCharacter);
  // Some platforms send Ctrl+letter without its control character; those
  // are dropped all the same, so Ctrl+C/X/V/Z do nothing everywhere.
  const bool control = event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
  return control && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z;
}

bool DigitKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::KeyPress)
    return Discards(*static_cast<QKeyEvent*>(event));
  // Dead keys, compose sequences and input methods deliver their characters
  // this way, past the key presses.
  if (event->type() == QEvent::InputMethod) {
    const auto& input = *static_cast<QInputMethodEvent*>(event);
    QString commit = input.commitString();
    commit.removeIf([](QChar c) { return !IsAcceptedCharacter(c); });
    const QString& preedit = input.preeditString();
    const bool preeditAccepted = std::all_of(preedit.begin(), preedit.end(), IsAcceptedCharacter);
    if (commit == input.commitString() && preeditAccepted)
      return false;
    // A dead key's accent or a composed letter is neither shown nor inserted.
    QInputMethodEvent accepted(preeditAccepted ? preedit : QString(),
                               preeditAccepted ? input.attributes() : QList<QInputMethodEvent::Attribute>());
    accepted.setCommitString(commit, input.replacementStart(), input.replacementLength());
    QCoreApplication::sendEvent(watched, &accepted);
    return true;
  }
  return QObject::eventFilter(watched, event);
}

} // namespace pegulon
