// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/input_settings.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

// Every test program runs headless unless told otherwise, and keeps its
// settings in a folder of its own: a test never sees the user's settings.

namespace pegulon::test {

// Gives a test program a private home and settings folder and a main that uses them.
// PrepareEnvironment creates the folders and stores the path in the string shared through
// ConfigFolder, which is empty until then. SettingsFile builds on that path, so it is meaningful
// only afterwards.
inline QString& ConfigFolder()
{
  static QString folder;
  return folder;
}

inline void PrepareEnvironment()
{
  // A platform chosen by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Static, so the folder lasts until the program ends and is then removed.
  static QTemporaryDir home;
  if (!home.isValid())
    std::abort();
  ConfigFolder() = home.path() + QStringLiteral("/config");
  QDir().mkpath(ConfigFolder());
  qputenv("XDG_CONFIG_HOME", ConfigFolder().toLocal8Bit());
  qputenv("HOME", home.path().toLocal8Bit());
}

// Points the settings at another folder, for tests of broken stores.
inline void UseConfigFolder(const QString& folder)
{
  qputenv("XDG_CONFIG_HOME", folder.toLocal8Bit());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
}

inline QString SettingsFile() { return ConfigFolder() + QStringLiteral("/Zisto.conf"); }

} // namespace pegulon::test

// The order matters: the environment must be set before QApplication reads the platform, and the
// settings path before the test object is built.
#define PEGULON_TEST_MAIN(TestClass)                                                                                   \
  int main(int argc, char* argv[])                                                                                     \
  {                                                                                                                    \
    pegulon::test::PrepareEnvironment();                                                                               \
    QApplication application(argc, argv);                                                                              \
    QApplication::setApplicationName(QString::fromLatin1(pegulon::ApplicationTitle));                                  \
    pegulon::test::UseConfigFolder(pegulon::test::ConfigFolder());                                                     \
    TestClass test;                                                                                                    \
    return QTest::qExec(&test, argc, argv);                                                                            \
  }
