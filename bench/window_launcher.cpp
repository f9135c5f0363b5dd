// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_launcher.h"

#include "process_stats.h"

#include <X11/Xatom.h>
#ifdef PEGULON_HAVE_XDAMAGE
#include <X11/extensions/Xdamage.h>
#endif
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace pegulon::bench {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A window may be gone by the time its process id is asked for; that is
// no reason to end the benchmark, as Xlib's default handler would.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

bool HasEnded(pid_t pid)
{
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

} // namespace

WindowLauncher::WindowLauncher() : display_(XOpenDisplay(nullptr))
{
  if (!display_)
    return;
  XSetErrorHandler(IgnoreError);
  // The launched programs must not inherit the connection.
  fcntl(ConnectionNumber(display_), F_SETFD, FD_CLOEXEC);
  pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
#ifdef PEGULON_HAVE_XDAMAGE
  int errorBase = 0;
  if (!XDamageQueryExtension(display_, &damageEventBase_, &errorBase))
    damageEventBase_ = -1;
#endif
  XSync(display_, False);
}

WindowLauncher::~WindowLauncher()
{
  if (display_)
    XCloseDisplay(display_);
}

std::optional<MappedWindow> WindowLauncher::Launch(const std::string& program, double timeoutSeconds, Until until)
{
  if (!display_)
    return std::nullopt;
  DropPendingEvents();
  std::vector<char> path(program.begin(), program.end());
  path.push_back('\0');
  char* arguments[] = {path.data(), nullptr};

  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, path.data(), nullptr, nullptr, arguments, environ) != 0)
    return std::nullopt;

  const int connection = ConnectionNumber(display_);
  std::optional<MappedWindow> mapped;
  Window mappedWindow = 0;
  const bool waitForDrawing = until == Until::Drawn && damageEventBase_ >= 0;
  // A drawing not seen within this after the map was missed: the run keeps
  // its map time and goes without a drawing time.
  constexpr double drawingMissedSeconds = 2.0;
  while (SecondsSince(start) < (mapped ? mapped->secondsToMap + drawingMissedSeconds : timeoutSeconds)) {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == CreateNotify && waitForDrawing && event.xcreatewindow.parent == DefaultRootWindow(display_)) {
        WatchDrawing(event.xcreatewindow.window);
        continue;
      }
#ifdef PEGULON_HAVE_XDAMAGE
      if (mapped && event.type == damageEventBase_ + XDamageNotify &&
          reinterpret_cast<const XDamageNotifyEvent&>(event).drawable == mappedWindow) {
        mapped->secondsToDraw = SecondsSince(start);
        StopWatchingDrawing();
        return mapped;
      }
#endif
      if (mapped || event.type != MapNotify || event.xmap.event != DefaultRootWindow(display_))
        continue;
      const double seconds = SecondsSince(start);
      const std::optional<long> resident = ResidentKilobytes(pid);
      // Another client's window, or one of the program's own helpers that
      // carries no process id, is not the window we wait for.
      if (!BelongsTo(event.xmap.window, pid))
        continue;
      mapped = MappedWindow{pid, seconds, resident.value_or(0), std::nullopt};
      mappedWindow = event.xmap.window;
      if (!waitForDrawing)
        return mapped;
    }
    if (HasEnded(pid)) {
      StopWatchingDrawing();
      return std::nullopt;
    }
    pollfd readable{connection, POLLIN, 0};
    poll(&readable, 1, 50);
  }
  StopWatchingDrawing();
  if (mapped)
    return mapped;
  Terminate(pid);
  return std::nullopt;
}

// The damage object must exist before the program draws. Programs map a
// window only well after creating it, and the first drawing follows the
// map, so asking as soon as the creation is seen is in time.
void WindowLauncher::WatchDrawing([[maybe_unused]] Window window)
{
#ifdef PEGULON_HAVE_XDAMAGE
  damages_.push_back(XDamageCreate(display_, window, XDamageReportNonEmpty));
  XFlush(display_);
#endif
}

void WindowLauncher::StopWatchingDrawing()
{
#ifdef PEGULON_HAVE_XDAMAGE
  // Windows already gone took their damage objects with them; the error
  // for those is ignored.
  for (const Damage damage : damages_)
    XDamageDestroy(display_, damage);
#endif
  damages_.clear();
}

bool WindowLauncher::BelongsTo(Window window, pid_t pid) const
{
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining,
                         &data) != Success)
    return false;
  bool same = false;
  if (data && type == XA_CARDINAL && format == 32 && count == 1)
    same = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
  if (data)
    XFree(data);
  return same;
}

void WindowLauncher::DropPendingEvents()
{
  XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
  }
}

void Terminate(pid_t pid)
{
  if (kill(pid, SIGTERM) != 0)
    return;
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (HasEnded(pid))
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

std::optional<std::filesystem::path> UseFreshSettings(const char* tool)
{
  std::string folder = (std::filesystem::temp_directory_path() / (std::string(tool) + "-XXXXXX")).string();
  if (!mkdtemp(folder.data())) {
    std::perror(tool);
    return std::nullopt;
  }
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  return std::filesystem::path(folder);
}

} // namespace pegulon::bench
