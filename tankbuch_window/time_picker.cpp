// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/time_picker.h"
#include "surface/program_look.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pegulon {

// Builds the whole dialog in its constructor and leaves the answer in chosen_. Übernehmen copies
// the field's time and accepts, Jetzt clears it to an invalid time and accepts, and Abbrechen only
// rejects. The caller runs the dialog and then reads Chosen().
TimePicker::TimePicker(QWidget* parent, const QDateTime& shown) : QDialog(parent)
{
  setObjectName(QStringLiteral("ZeitWaehlen"));
  UseWindowFont(*this);
  setWindowTitle(QStringLiteral("Zeit des Eintrags"));
  edit_ = new QDateTimeEdit(shown, this);
  edit_->setObjectName(QStringLiteral("dte_Zeit"));
  edit_->setAccessibleName(QStringLiteral("Datum und Uhrzeit des Eintrags"));
  edit_->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
  edit_->setCalendarPopup(true);
  // An entry in the future is refused when stored; the picker offers none.
  edit_->setMaximumDateTime(QDateTime::currentDateTime());
  auto* caption = new QLabel(QStringLiteral("&Datum und Uhrzeit:"), this);
  caption->setBuddy(edit_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Übernehmen"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
  // A button of the reset role makes the box emit neither accepted nor rejected, so it needs the
  // clicked connection of its own below.
  QPushButton* now = buttons->addButton(QStringLiteral("&Jetzt"), QDialogButtonBox::ResetRole);
  now->setObjectName(QStringLiteral("cmd_Jetzt"));
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    chosen_ = edit_->dateTime();
    accept();
  });
  // Cancelling leaves chosen_ invalid, just as Jetzt does: only the dialog's result tells the two
  // apart, so look at it before Chosen().
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(now, &QPushButton::clicked, this, [this] {
    chosen_ = QDateTime();
    accept();
  });

  auto* column = new QVBoxLayout(this);
  column->addWidget(caption);
  column->addWidget(edit_);
  column->addWidget(buttons);
  edit_->setFocus();
}

} // namespace pegulon
