// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/message_box.h"
#include "surface/program_look.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace pegulon {

namespace {

// Screen readers learn that the box is an alert that holds the rest of the
// program until it is answered.
class AccessibleMessageBox : public QAccessibleWidget {
public:
  // The role is fixed here for the life of the interface, while the modal flag is asked for anew
  // in state().
  explicit AccessibleMessageBox(QWidget* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}

  QAccessible::State state() const override
  {
    QAccessible::State state = QAccessibleWidget::state();
    // The flag is read from the box at each query, so it follows the modality that Prepare sets.
    state.modal = widget()->isModal();
    return state;
  }
};

// Qt offers this factory objects of other kinds too. The cast picks out message boxes, and null
// leaves an object to the other factories and Qt's own.
QAccessibleInterface* MessageBoxFactory(const QString&, QObject* object)
{
  if (auto* box = qobject_cast<QMessageBox*>(object))
    return new AccessibleMessageBox(box);
  return nullptr;
}

void Prepare(QMessageBox& box)
{
  // A static's initialiser runs on the first call alone, so opening many boxes still installs one
  // factory.
  static const bool installed = [] {
    QAccessible::installFactory(MessageBoxFactory);
    return true;
  }();
  (void)installed;
  box.setObjectName(QStringLiteral("MessageBox"));
  UseWindowFont(box);
  // Left to itself Qt guesses the format, and a text with tags in it, such as "<b>", could be
  // shown as rich text. Now it appears letter for letter.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
}

// Once answered, the box hands the keyboard back to the window it stood
// over; without a window manager nothing else would.
void HandBack(QWidget* parent)
{
  // The parent may be null, or hidden while the box was open; neither is activated. It may also be
  // a control inside a window, hence window().
  if (parent && parent->isVisible())
    parent->window()->activateWindow();
}

} // namespace

void ShowMessage(QWidget* parent, const QString& text)
{
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
  Prepare(box);
  box.exec();
  HandBack(parent);
}

bool AskMessage(QWidget* parent, const QString& text, const QString& defaultAnswer, const QString& otherAnswer)
{
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::NoButton, parent);
  Prepare(box);
  QPushButton* first = box.addButton(defaultAnswer, QMessageBox::AcceptRole);
  QPushButton* other = box.addButton(otherAnswer, QMessageBox::RejectRole);
  box.setDefaultButton(first);
  box.setEscapeButton(other);
  box.exec();
  HandBack(parent);
  // With buttons of its own texts, exec() returns no useful answer, so the clicked button is
  // compared instead. The box owns its buttons and is still alive here, so the pointers hold.
  return box.clickedButton() == first;
}

bool AskBeforeGoingOn(QWidget* parent, const QString& text, const QString& goOn, const QString& back)
{
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::NoButton, parent);
  Prepare(box);
  QPushButton* onward = box.addButton(goOn, QMessageBox::AcceptRole);
  QPushButton* stay = box.addButton(back, QMessageBox::RejectRole);
  // Both keys lead to the same button, so going on takes a deliberate choice of the other one.
  box.setDefaultButton(stay);
  box.setEscapeButton(stay);
  box.exec();
  HandBack(parent);
  return box.clickedButton() == onward;
}

} // namespace pegulon
