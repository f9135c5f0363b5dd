// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zisto"));
  QApplication::setDesktopFileName(QStringLiteral("de.pegulon.Pegulon"));
  pegulon::Form1 window;
  window.show();
  return application.exec();
}
