// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/main_window.h"
#include "test_support.h"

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
    else
      box->done(0);
  }

  QTimer poll_;
};

} // namespace pegulon::test
