// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace pegulon {

// The Tankbuch's row for a new entry: the fill height read off the
// dipstick, the time ("jetzt" unless typed or picked) and a note, and the
// button that enters the reading; Enter in the height field presses it.
// The time and the note serve a delivery too.
class EntryRow : public QWidget {
  Q_OBJECT
public:
  explicit EntryRow(QWidget* parent);

  // The height typed; nothing, and the German message given, when it is no number.
  std::optional<double> Height(QString& problem) const;
  // The time typed or picked, or now when the field is empty; nothing, and
  // the German message given, when it is no time.
  std::optional<std::int64_t> Time(QString& problem) const;
  QString Note() const;

  // After an entry was stored: the next starts empty, at "jetzt".
  void ClearReading();
  void ClearTimeAndNote();

  QLineEdit* HeightField() const { return height_; }
  QLineEdit* TimeField() const { return time_; }
  QLineEdit* NoteField() const { return note_; }
  QPushButton* ReadingButton() const { return enter_; }

signals:
  void ReadingRequested();

private:
  void PickTime();

  QLineEdit* height_ = nullptr;
  QLineEdit* time_ = nullptr;
  QToolButton* pick_ = nullptr;
  QLineEdit* note_ = nullptr;
  QPushButton* enter_ = nullptr;
};

} // namespace pegulon
