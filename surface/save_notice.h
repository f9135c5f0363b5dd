// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace pegulon {

class Announcement;

// A line in a window that says where its last save went; a screen reader
// hears it too. Empty until the first save.
class SaveNotice : public QLabel {
  Q_OBJECT
public:
  explicit SaveNotice(QWidget* parent);

  // "Gespeichert: /home/…/peiltabelle-keller-2026-12-26.pdf"
  void Saved(const QString& path);

private:
  Announcement* spoken_ = nullptr;
};

} // namespace pegulon
