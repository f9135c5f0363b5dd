// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/key_filter.h"

#include <QKeyEvent>

#include <algorithm>

namespace pegulon {

namespace {

bool IsAcceptedCharacter(QChar c) { return (c >= u'0' && c <= u'9') || c == u',' || c == u'\b'; }

bool MovesOrDeletes(int key) { return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete; }

} // namespace

bool DigitKeyFilter::Discards(const QKeyEvent& event)
{
  if (MovesOrDeletes(event.key()))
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
  return QObject::eventFilter(watched, event);
}

} // namespace pegulon
