// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QDialog>

class QDateTimeEdit;

namespace pegulon {

// A date and a time for an entry written down later: a calendar to pick the
// day from, the time of day to type or step, and "Jetzt" for the present.
class TimePicker : public QDialog {
  Q_OBJECT
public:
  TimePicker(QWidget* parent, const QDateTime& shown);

  // The local time chosen; invalid for "Jetzt".
  QDateTime Chosen() const { return chosen_; }

private:
  QDateTimeEdit* edit_ = nullptr;
  QDateTime chosen_;
};

} // namespace pegulon
