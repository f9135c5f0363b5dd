// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/display_check.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace pegulon {

namespace {

QtMessageHandler qtHandler = nullptr;

[[noreturn]] void ExitWith(const QString& sentence)
{
  const QByteArray text = sentence.toLocal8Bit() + '\n';
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text.constData(), static_cast<size_t>(text.size()));
  // Not exit(): Qt is half made and its destructors would crash.
  _exit(1);
}

const char Help[] = "ohne Fenster rechnet Pegulon auf der Kommandozeile, siehe „pegulon --help“.";

QString DisplayName()
{
  const QByteArray x = qgetenv("DISPLAY");
  return QString::fromLocal8Bit(x.isEmpty() ? qgetenv("WAYLAND_DISPLAY") : x);
}

// Qt says in warnings which display failed, then ends with a fatal error
// that no platform plugin could start: the warnings are left out, the
// fatal error becomes the sentence.
bool TellsOfDisplay(const QString& message)
{
  return message.contains(QStringLiteral("could not connect to display")) ||
         message.contains(QStringLiteral("Could not load the Qt platform plugin")) ||
         message.contains(QStringLiteral("Could not find the Qt platform plugin")) ||
         message.contains(QStringLiteral("Failed to create wl_display"));
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
  if (type == QtFatalMsg && message.contains(QStringLiteral("no Qt platform plugin could be initialized")))
    ExitWith(QStringLiteral("Pegulon kann sein Fenster nicht öffnen, weil sich die Anzeige „%1“ nicht öffnen lässt; %2")
                 .arg(DisplayName(), QString::fromUtf8(Help)));
  if (type != QtFatalMsg && TellsOfDisplay(message))
    return;
  if (qtHandler)
    qtHandler(type, context, message);
}

bool PlatformNeedsDisplay()
{
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  return platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland");
}

} // namespace

void ExitUnlessDisplayOpens()
{
  if (PlatformNeedsDisplay() && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    ExitWith(QStringLiteral("Pegulon braucht für sein Fenster eine grafische Anzeige, aber weder DISPLAY noch "
                            "WAYLAND_DISPLAY ist gesetzt; %1")
                 .arg(QString::fromUtf8(Help)));
  qtHandler = qInstallMessageHandler(Handle);
}

} // namespace pegulon
