// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pegulon::bench {

struct MappedWindow {
  pid_t pid = 0;
  double secondsToMap = 0.0;  // from just before the process starts
  long residentKilobytes = 0; // VmRSS the moment the map was reported
  // Until the program first drew into that window, which is when its user
  // sees anything; nothing where the X server has no DAMAGE extension.
  std::optional<double> secondsToDraw;
};

// Starts window programs on $DISPLAY and notices the moment the X server
// maps their first top-level window: it listens for MapNotify on the root
// window, so the time is exact rather than a polling interval. With
// Until::Drawn, it also waits for the first drawing into that window.
class WindowLauncher {
public:
  WindowLauncher();
  ~WindowLauncher();
  WindowLauncher(const WindowLauncher&) = delete;
  WindowLauncher& operator=(const WindowLauncher&) = delete;

  bool IsConnected() const { return display_ != nullptr; }

  // Nothing if the program ends or shows no window in time; it is then
  // already terminated.
  enum class Until { Mapped, Drawn };
  std::optional<MappedWindow> Launch(const std::string& program, double timeoutSeconds, Until until = Until::Mapped);

private:
  void WatchDrawing(Window window);
  void StopWatchingDrawing();

  bool BelongsTo(Window window, pid_t pid) const;
  void DropPendingEvents();

  Display* display_ = nullptr;
  Atom pidAtom_ = 0;
  int damageEventBase_ = -1; // -1: no DAMAGE extension
  std::vector<unsigned long> damages_;
};

// Ends a launched program and waits for it, forcefully if it lingers.
void Terminate(pid_t pid);

// Programs launched from now on run on X with an empty settings folder of
// their own, never the user's; the caller removes the folder at the end.
std::optional<std::filesystem::path> UseFreshSettings(const char* tool);

} // namespace pegulon::bench
