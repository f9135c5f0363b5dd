// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// The environment a test runs the real program in: its home, data and
// settings in the test's own folder, never the user's, a fixed time zone,
// and no display, so that what the command line does alone is what is seen.

namespace pegulon::test {

inline QProcessEnvironment ProgramEnvironment(const QTemporaryDir& home,
                                              const QString& timeZone = QStringLiteral("Europe/Berlin"))
{
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), home.path());
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  environment.insert(QStringLiteral("TZ"), timeZone);
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  return environment;
}

} // namespace pegulon::test
