// SPDX-License-Identifier: GPL-3.0-or-later
// A second program saving the inputs, as a second window ending at the same
// moment does: saves COUNT times in a row into the store of XDG_CONFIG_HOME
// and prints one line a save, "saved", "locked" (a running program holds the
// lock) or "failed REASON". Qt's warnings, such as QLockFile's "Could not
// remove our own lock file" when another program broke the lock, go to
// stderr and make the exit status 1.
// Usage: settings_saver COUNT NAME
#include "settings/input_settings.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

bool warned = false;

void Warned(QtMsgType type, const QMessageLogContext&, const QString& message)
{
  if (type == QtDebugMsg || type == QtInfoMsg)
    return;
  warned = true;
  std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char* argv[])
{
  if (argc != 3)
    return 2;
  qInstallMessageHandler(Warned);
  QCoreApplication application(argc, argv);
  const long count = std::atol(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  for (long i = 0; i < count; ++i) {
    const pegulon::SaveOutcome outcome =
        pegulon::SaveInputs({.h = name + QString::number(i), .D = QStringLiteral("2"), .L = name});
    if (outcome.saved)
      std::puts("saved");
    else if (outcome.reason.contains(QStringLiteral("von einem anderen laufenden Pegulon gesperrt")))
      std::puts("locked");
    else
      std::printf("failed %s\n", qPrintable(outcome.reason));
  }
  return warned ? 1 : 0;
}
