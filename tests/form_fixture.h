// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/main_window.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <memory>

namespace pegulon::test {

// A main window as the user gets it: loaded, shown and exposed.
inline std::unique_ptr<Form1> OpenForm1()
{
  auto form = std::make_unique<Form1>();
  form->show();
  if (!QTest::qWaitForWindowExposed(form.get()))
    qWarning("main window not exposed");
  // The menus are made once the window is on the screen.
  if (!QTest::qWaitFor([&] { return form->findChild<QAction*>(QStringLiteral("Beenden")) != nullptr; }))
    qWarning("no menus");
  return form;
}

// The same with the keyboard, as a user at the desktop has it.
inline std::unique_ptr<Form1> OpenActiveForm1()
{
  auto form = OpenForm1();
  QApplication::setActiveWindow(form.get());
  if (!QTest::qWaitForWindowActive(form.get()))
    qWarning("main window not active");
  return form;
}

inline void ForgetSettings() { QFile::remove(SettingsFile()); }

template <class Control> Control& Child(QWidget& window, const char* name)
{
  auto* control = window.findChild<Control*>(QString::fromLatin1(name));
  if (!control)
    qFatal("no control %s", name);
  return *control;
}

// The specified layout at the bottom of the main window, below the menu bar
// and the line naming the ends; positions are measured from its corner.
inline QWidget& LayoutOf(QWidget& form1)
{
  auto* layout = form1.findChild<QWidget*>(QStringLiteral("Layout"), Qt::FindDirectChildrenOnly);
  if (!layout)
    qFatal("no layout");
  return *layout;
}

// The three inputs as a user leaves them before clicking "Inhalt berechnen".
inline void SetInputs(QWidget& form1, const QString& h, const QString& D, const QString& L)
{
  Child<QLineEdit>(form1, "h").setText(h);
  Child<QLineEdit>(form1, "D").setText(D);
  Child<QLineEdit>(form1, "L").setText(L);
}

// Answers the message boxes the program opens, as a user would, and keeps
// what they showed. closeWhen lets a test look at the program while a box
// is open before pressing OK.
class MessageCatcher : public QObject {
public:
  MessageCatcher()
  {
    connect(&poll_, &QTimer::timeout, this, &MessageCatcher::Poll);
    poll_.start(2);
  }

  std::function<bool()> closeWhen;
  int count = 0;
  QString text;
  QString title;
  QMessageBox::Icon icon = QMessageBox::Information;
  QList<QAbstractButton*>::size_type buttonCount = 0;
  bool okButton = false;

private:
  void Poll()
  {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || (closeWhen && !closeWhen()))
      return;
    ++count;
    text = box->text();
    title = box->windowTitle();
    icon = box->icon();
    buttonCount = box->buttons().size();
    okButton = box->button(QMessageBox::Ok) != nullptr;
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
      ok->click();
    else if (QAbstractButton* answer = box->defaultButton())
      answer->click(); // what Enter does
    else
      box->done(0);
  }

  QTimer poll_;
};

// A dark desktop colour scheme, as a platform theme hands it to the program,
// for as long as the object lives.
class DarkScheme {
public:
  DarkScheme() : saved_(QApplication::palette())
  {
    QPalette dark(QColor(252, 252, 252), QColor(42, 46, 50));
    dark.setColor(QPalette::Base, QColor(27, 30, 32));
    dark.setColor(QPalette::Text, QColor(252, 252, 252));
    dark.setColor(QPalette::Button, QColor(49, 54, 59));
    dark.setColor(QPalette::ButtonText, QColor(252, 252, 252));
    dark.setColor(QPalette::ToolTipBase, QColor(49, 54, 59));
    dark.setColor(QPalette::ToolTipText, QColor(252, 252, 252));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 113, 115));
    QApplication::setPalette(dark);
  }
  ~DarkScheme() { QApplication::setPalette(saved_); }
  DarkScheme(const DarkScheme&) = delete;
  DarkScheme& operator=(const DarkScheme&) = delete;

private:
  QPalette saved_;
};

// The shown top-level windows of one kind, such as the formula window.
template <class Window> QList<Window*> OpenWindows()
{
  QList<Window*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
      windows.append(window);
  return windows;
}

// Every colour of every group, to compare a window's palette across schemes.
inline QList<QColor> AllColours(const QPalette& palette)
{
  QList<QColor> colours;
  for (int group = 0; group < QPalette::NColorGroups; ++group)
    for (int role = 0; role < QPalette::NColorRoles; ++role)
      if (role != QPalette::NoRole)
        colours.append(palette.color(QPalette::ColorGroup(group), QPalette::ColorRole(role)));
  return colours;
}

} // namespace pegulon::test
