// SPDX-License-Identifier: GPL-3.0-or-later
// A second baseline for start-up: the empty window with one line of text,
// the least any window that shows text pays for Qt's font machinery.

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[])
{
  QApplication application(argc, argv);
  QWidget window;
  window.resize(568, 178);
  new QLabel(QStringLiteral("Füllhöhe h [cm]:"), &window);
  window.show();
  return application.exec();
}
