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
// button that enters the reading; Return in the height field presses it.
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

  // After an entry at that time was stored: the note and (for a reading)
  // the height start empty; a typed time keeps its date with the time of
  // day selected, an empty one stays "jetzt".
  void Entered(std::int64_t time, bool reading);

  QLineEdit* HeightField() const { return height_; }
  QLineEdit* TimeField() const { return time_; }
  QLineEdit* NoteField() const { return note_; }
  QPushButton* ReadingButton() const { return enter_; }

signals:
  void ReadingRequested();
  // Return in the time or the note: the window knows what is being entered.
  void EnterPressed();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void PickTime();
  void SelectClock();

  QLineEdit* height_ = nullptr;
  QLineEdit* time_ = nullptr;
  QToolButton* pick_ = nullptr;
  QLineEdit* note_ = nullptr;
  QPushButton* enter_ = nullptr;
  bool selectClock_ = false; // the time kept from the last entry, its time of day to type over
};

} // namespace pegulon
