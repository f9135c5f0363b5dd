// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/message_box.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace pegulon {

void ShowMessage(QWidget* parent, const QString& text)
{
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("MessageBox"));
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

} // namespace pegulon
