// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/entry_row.h"

#include "calc/number_text.h"
#include "surface/digit_key_filter.h"
#include "tankbuch/time_text.h"
#include "tankbuch_window/form_controls.h"
#include "tankbuch_window/time_picker.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace pegulon {

namespace {

// Lays out the row for a new entry and turns its typed text into values for the window. Return or
// the button merely emits a signal; the receiver then asks Height, Time and Note, and calls
// Entered once the entry is stored. Entered prepares the row for the next of a series, and
// selectClock_ remembers that the time shown was put there by it and not typed. While that flag
// holds, each focus on the time field selects the time of day again; typing or picking a time ends
// it.
constexpr const char* TimeFormat = "dd.MM.yyyy HH:mm"; // as ParseEntryTime reads it

} // namespace

EntryRow::EntryRow(QWidget* parent) : QWidget(parent)
{
  height_ = MakeField(QStringLiteral("txt_Fuellhoehe"), QStringLiteral("Füllhöhe in Zentimetern"), this);
  height_->installEventFilter(new DigitKeyFilter(height_, DigitKeyFilter::EditingKeys::Kept));
  height_->setToolTip(QStringLiteral("Die Füllhöhe am Peilstab, in Zentimetern vom Boden"));
  // Room for "123,4" and no more: the note takes the rest of the row.
  height_->setMaximumWidth(height_->fontMetrics().horizontalAdvance(QStringLiteral("0000,00")) + 16);
  time_ = MakeField(QStringLiteral("txt_Zeit"), QStringLiteral("Zeit des Eintrags, leer für jetzt"), this);
  time_->setPlaceholderText(QStringLiteral("jetzt"));
  time_->setMinimumWidth(time_->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00")) + 16);
  pick_ = new QToolButton(this);
  pick_->setObjectName(QStringLiteral("cmd_ZeitWaehlen"));
  pick_->setText(QStringLiteral("…"));
  pick_->setAccessibleName(QStringLiteral("Datum und Uhrzeit wählen"));
  pick_->setToolTip(pick_->accessibleName());
  pick_->setFocusPolicy(Qt::StrongFocus);
  note_ = MakeField(QStringLiteral("txt_Notiz"), QStringLiteral("Notiz zum Eintrag"), this);
  enter_ = new QPushButton(QStringLiteral("Peilung ein&tragen"), this);
  enter_->setObjectName(QStringLiteral("cmd_Peilung"));
  // Without this, a surrounding dialog could take the button as its default and press it on Return
  // in another field.
  enter_->setAutoDefault(false);
  enter_->setToolTip(QStringLiteral("Die Füllhöhe zur Zeit eintragen"));

  connect(enter_, &QPushButton::clicked, this, &EntryRow::ReadingRequested);
  connect(height_, &QLineEdit::returnPressed, this, &EntryRow::ReadingRequested);
  connect(time_, &QLineEdit::returnPressed, this, &EntryRow::EnterPressed);
  // textEdited comes from the user's typing and not from setText, so the text that Entered writes
  // leaves the flag alone.
  connect(time_, &QLineEdit::textEdited, this, [this] { selectClock_ = false; });
  time_->installEventFilter(this);
  connect(note_, &QLineEdit::returnPressed, this, &EntryRow::EnterPressed);
  connect(pick_, &QToolButton::clicked, this, &EntryRow::PickTime);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(Caption(QStringLiteral("&Füllhöhe [cm]:"), height_, this));
  row->addWidget(height_);
  row->addWidget(Caption(QStringLiteral("&Zeit:"), time_, this));
  row->addWidget(time_);
  row->addWidget(pick_);
  row->addWidget(Caption(QStringLiteral("&Notiz:"), note_, this));
  row->addWidget(note_, 1);
  row->addWidget(enter_);
  // Focus given to the row as a whole lands in the height field.
  setFocusProxy(height_);
}

std::optional<double> EntryRow::Height(QString& problem) const
{
  const QString text = height_->text().trimmed();
  const std::optional<double> cm = NumberFromText(text.toStdString());
  if (!cm)
    problem = text.isEmpty()
                  ? QStringLiteral("Bitte die Füllhöhe in Zentimetern eingeben, z. B. 65 oder 65,5 !")
                  : QStringLiteral("„%1“ ist keine gültige Zahl für die Füllhöhe ! Bitte erneut eingeben !").arg(text);
  return cm;
}

std::optional<std::int64_t> EntryRow::Time(QString& problem) const
{
  // Spaces around the text are dropped first, so a field holding just blanks also means now.
  const QString text = time_->text().trimmed();
  if (text.isEmpty())
    return NowUtc();
  const EntryTime read = ReadEntryTime(text.toStdString(), NowUtc());
  // A reason given by the parser is shown as it is, with a full stop added; without one, the
  // message shows examples of accepted forms.
  if (!read.time)
    problem = read.error.empty()
                  ? QStringLiteral("„%1“ ist keine gültige Zeit ! Bitte so eingeben: 22.12.2026 7:30, 1.9. 8:00 "
                                   "oder gestern 18:00")
                        .arg(text)
                  : QString::fromStdString(read.error) + QStringLiteral(".");
  return read.time;
}

QString EntryRow::Note() const { return note_->text(); }

void EntryRow::Entered(std::int64_t time, bool reading)
{
  // A delivery leaves the height alone, since that text was no part of what was stored.
  if (reading)
    height_->clear();
  note_->clear();
  // An empty field has to stay empty: filling in the stored time would pin the next entry to it
  // instead of to its own now.
  if (time_->text().trimmed().isEmpty())
    return;
  // The date stays and the time is selected: the next of a series typed
  // later is the time overwritten.
  time_->setText(QString::fromStdString(LocalDateTimeText(time)));
  // Set before the call below, because SelectClock does nothing while the flag is false.
  selectClock_ = true;
  SelectClock();
}

void EntryRow::SelectClock()
{
  const QString shown = time_->text();
  // The time of day starts after the last space. In "02.01.2027 08:00" that space is at 10, so
  // clock is 11 and the 5 characters of "08:00" are selected. With no space, lastIndexOf gives -1,
  // clock is 0 and nothing is selected.
  const int clock = static_cast<int>(shown.lastIndexOf(u' ')) + 1;
  if (selectClock_ && clock > 0)
    time_->setSelection(clock, static_cast<int>(shown.size()) - clock);
}

// Reached by Tab or a click, the field still offers the time of day to
// type over; after Qt's own select-all.
bool EntryRow::eventFilter(QObject* watched, QEvent* event)
{
  // The zero timer runs the selection once the focus event has been handled; done at once, it
  // would be replaced by Qt's select-all. The event itself is passed on as usual.
  if (watched == time_ && event->type() == QEvent::FocusIn && selectClock_)
    QTimer::singleShot(0, this, &EntryRow::SelectClock);
  return QWidget::eventFilter(watched, event);
}

void EntryRow::PickTime()
{
  QString unused;
  // The picker opens at the typed time, or at the current one when the field is empty or
  // unreadable. The error text is dropped, as the user is about to choose a time anyway.
  const std::optional<std::int64_t> typed = time_->text().trimmed().isEmpty() ? std::nullopt : Time(unused);
  const QDateTime shown = typed ? QDateTime::fromSecsSinceEpoch(*typed) : QDateTime::currentDateTime();
  TimePicker picker(this, shown);
  if (picker.exec() != QDialog::Accepted)
    return;
  const QDateTime chosen = picker.Chosen();
  // The C locale keeps the digits and the format the same whatever the system's language. An
  // invalid choice empties the field, which Time reads as now.
  time_->setText(chosen.isValid() ? QLocale::c().toString(chosen, QString::fromLatin1(TimeFormat)) : QString());
  // setText does not emit textEdited, so the flag is cleared by hand; otherwise the focus set next
  // would select the time of day.
  selectClock_ = false;
  time_->setFocus();
}

} // namespace pegulon
