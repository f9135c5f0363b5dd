// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/message_box.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QMessageBox>

namespace pegulon {

namespace {

// Screen readers learn that the box is an alert that holds the rest of the
// program until it is answered.
class AccessibleMessageBox : public QAccessibleWidget {
public:
  explicit AccessibleMessageBox(QWidget* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}

  QAccessible::State state() const override
  {
    QAccessible::State state = QAccessibleWidget::state();
    state.modal = widget()->isModal();
    return state;
  }
};

QAccessibleInterface* MessageBoxFactory(const QString&, QObject* object)
{
  if (auto* box = qobject_cast<QMessageBox*>(object))
    return new AccessibleMessageBox(box);
  return nullptr;
}

} // namespace

void ShowMessage(QWidget* parent, const QString& text)
{
  static const bool installed = [] {
    QAccessible::installFactory(MessageBoxFactory);
    return true;
  }();
  (void)installed;
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("MessageBox"));
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  // Once answered, the box hands the keyboard back to the window it stood
  // over; without a window manager nothing else would.
  if (parent && parent->isVisible())
    parent->window()->activateWindow();
}

} // namespace pegulon
