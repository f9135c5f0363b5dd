// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/session_end.h"

#include "app/main_window.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace pegulon {

namespace {

// A signal handler may call nothing of Qt: it writes a byte into this pipe,
// and the event loop reads it and closes the window.
int signalPipe[2] = {-1, -1};

void NoteSignal(int)
{
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
  errno = savedErrno;
}

void CloseMainWindow(Form1& window)
{
  char bytes[16];
  while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
  }
  window.close();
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

  const auto save = [&window](QSessionManager&) { window.SaveInputTexts(); };
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, &window, save);
  QObject::connect(qApp, &QGuiApplication::saveStateRequest, &window, save);
}

} // namespace pegulon
