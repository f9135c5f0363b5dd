// SPDX-License-Identifier: GPL-3.0-or-later
// Idle: the CPU time Pegulon uses while it only waits, after its start has
// settled, against the emptiest widget window over the same seconds.

#include "process_stats.h"
#include "window_launcher.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

using pegulon::bench::CpuTicks;
using pegulon::bench::MappedWindow;
using pegulon::bench::Terminate;

// Each process's CPU ticks are read twice, once after the settling time and again after the
// measured seconds, and the difference is its idle use. Exit status 2 means missing arguments, 0
// that all four readings were taken, 1 anything else; the size of the idle use does not change it.
int main(int argc, char* argv[])
{
  if (argc < 3) {
    std::fprintf(stderr, "usage: idle_bench PEGULON EMPTY_WINDOW [SECONDS] [SETTLE_SECONDS]\n");
    return 2;
  }
  const double seconds = argc > 3 ? std::atof(argv[3]) : 10.0;
  const double settle = argc > 4 ? std::atof(argv[4]) : 2.0;

  const auto config = pegulon::bench::UseFreshSettings("idle_bench");
  if (!config)
    return 1;

  pegulon::bench::WindowLauncher launcher;
  if (!launcher.IsConnected()) {
    std::fprintf(stderr, "idle_bench: cannot open display '%s'\n", std::getenv("DISPLAY"));
    return 1;
  }
  // Both run side by side, so they are measured over the same seconds.
  const std::optional<MappedWindow> pegulon = launcher.Launch(argv[1], 20.0);
  const std::optional<MappedWindow> empty = launcher.Launch(argv[2], 20.0);
  // Stays 1 unless the whole measurement succeeds. Failures fall through rather than return, so
  // the clean-up at the end runs for them too.
  int result = 1;
  if (pegulon && empty) {
    // Counted from the return of the second launch, so Pegulon, started first, has had at least
    // this long to settle.
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    // Both pairs of readings take Pegulon first, which keeps the two intervals nearly equal in
    // length.
    const auto pegulonBefore = CpuTicks(pegulon->pid);
    const auto emptyBefore = CpuTicks(empty->pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const auto pegulonAfter = CpuTicks(pegulon->pid);
    const auto emptyAfter = CpuTicks(empty->pid);
    if (pegulonBefore && emptyBefore && pegulonAfter && emptyAfter) {
      const long ticksPerSecond = sysconf(_SC_CLK_TCK);
      const long long pegulonTicks = *pegulonAfter - *pegulonBefore;
      const long long emptyTicks = *emptyAfter - *emptyBefore;
      // At 100 ticks a second, 3 ticks give 1000.0 * 3 / 100 = 30 ms, and nothing finer than 10 ms
      // can show.
      const auto ms = [ticksPerSecond](long long ticks) { return 1000.0 * ticks / ticksPerSecond; };
      std::printf("Idle CPU time over %.0f s, %.0f s after the window was mapped (%ld ticks a second)\n", seconds,
                  settle, ticksPerSecond);
      // The start's own CPU time shows the counter works while idle reads 0.
      std::printf("  %-14s %14s %12s %10s\n", "", "start [ticks]", "idle [ticks]", "idle [ms]");
      std::printf("  %-14s %14lld %12lld %10.0f\n", "empty window", *emptyBefore, emptyTicks, ms(emptyTicks));
      std::printf("  %-14s %14lld %12lld %10.0f   (target 0, a few ticks at most)\n", "Pegulon", *pegulonBefore,
                  pegulonTicks, ms(pegulonTicks));
      std::printf("  %-14s %14s %+12lld\n", "Pegulon-empty", "", pegulonTicks - emptyTicks);
      result = 0;
    } else {
      std::fprintf(stderr, "idle_bench: a window program ended while idle\n");
    }
  } else {
    std::fprintf(stderr, "idle_bench: a window program showed no window\n");
  }
  // Tested one by one, because one program may have shown its window while the other did not.
  if (pegulon)
    Terminate(pegulon->pid);
  if (empty)
    Terminate(empty->pid);
  std::filesystem::remove_all(*config);
  return result;
}
