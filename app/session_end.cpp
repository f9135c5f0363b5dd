// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/session_end.h"

#include "app/main_window.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QtDebug>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace pegulon {

namespace {

// A signal handler may call nothing of Qt: it writes a byte into this pipe,
// and the event loop reads it and closes the window.
int signalPipe[2] = {-1, -1};

// However the end goes, the program is gone a second after the signal:
// should the event loop not come round to the pipe, or the save not end,
// the alarm ends the program without it.
constexpr unsigned EndWithinSeconds = 1;

// Set once the window has closed and the event loop ends: from then on
// only the teardown runs, which a frozen display server can hold up.
volatile sig_atomic_t unloaded = 0;

void EndNow(int)
{
  if (unloaded)
    _exit(0);
  static const char message[] = "Pegulon: beim Beenden aufgehalten, ohne Speichern beendet.\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
  _exit(1);
}

void NoteSignal(int)
{
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
  // The first signal's second stays the limit.
  static volatile sig_atomic_t armed = 0;
  if (!armed) {
    armed = 1;
    alarm(EndWithinSeconds);
  }
  errno = savedErrno;
}

void CloseMainWindow(Form1& window)
{
  char bytes[16];
  while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
  }
  window.CloseForSessionEnd();
}

} // namespace

void CloseOnSessionEnd(Form1& window)
{
  if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return; // without the pipe the signals keep their default effect
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] { CloseMainWindow(window); });

  struct sigaction action = {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP})
    sigaction(signal, &action, nullptr);
  struct sigaction watchdog = {};
  watchdog.sa_handler = EndNow;
  sigemptyset(&watchdog.sa_mask);
  sigaction(SIGALRM, &watchdog, nullptr);
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { unloaded = 1; });

  const auto save = [&window](QSessionManager&) {
    const SaveOutcome saved = window.SaveInputTexts();
    if (!saved.saved)
      qWarning().noquote()
          << QStringLiteral("Pegulon: Eingaben nicht gespeichert, %1: %2").arg(saved.reason, saved.file);
  };
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, &window, save);
  QObject::connect(qApp, &QGuiApplication::saveStateRequest, &window, save);
}

} // namespace pegulon
