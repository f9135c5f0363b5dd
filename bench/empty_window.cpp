// SPDX-License-Identifier: GPL-3.0-or-later
// The baseline for the start-up and idle benchmarks: a plain widget of the
// main window's size, shown, and nothing else.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
  QApplication application(argc, argv);
  QWidget window;
  window.resize(568, 178);
  window.show();
  return application.exec();
}
