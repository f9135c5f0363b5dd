// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace pegulon {

// A message for screen readers alone. Qt 6.4 has no announcement of its
// own, but screen readers speak a notification the moment it appears,
// wherever the keyboard focus is, and keep it in their message history. It
// takes no room on the window and draws nothing.
class Announcement : public QWidget {
  Q_OBJECT
public:
  Announcement(const QString& name, QWidget* parent);

  // Appears anew with the text, even if the text is the same as before.
  void Say(const QString& text);
  // Gone, silently, until the next Say.
  void Withdraw();
};

} // namespace pegulon
