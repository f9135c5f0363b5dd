// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: how long Pegulon takes from starting until its window is
// mapped and until it is drawn, and how much memory it holds at the map,
// against the emptiest widget windows of the same size started the same
// way, runs in shuffled order.

#include "run_order.h"
#include "statistics.h"
#include "window_launcher.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using pegulon::bench::Median;
using pegulon::bench::WindowLauncher;

namespace {

// A median of none is 0: shown as "-", as is a ratio with one.
std::string Cell(double value, const char* format)
{
  if (!(value > 0.0))
    return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Ratio(double pegulon, double other) { return Cell(other > 0.0 ? pegulon / other : 0.0, "%.2fx"); }

struct Samples {
  std::vector<double> milliseconds;
  std::vector<double> drawnMilliseconds;
  std::vector<double> mebibytes;
};

bool Measure(WindowLauncher& launcher, const std::string& program, Samples* samples)
{
  const auto window = launcher.Launch(program, 20.0, WindowLauncher::Until::Drawn);
  if (!window) {
    std::fprintf(stderr, "startup_bench: %s showed no window\n", program.c_str());
    return false;
  }
  pegulon::bench::Terminate(window->pid);
  if (samples) {
    samples->milliseconds.push_back(window->secondsToMap * 1000.0);
    if (window->secondsToDraw)
      samples->drawnMilliseconds.push_back(*window->secondsToDraw * 1000.0);
    samples->mebibytes.push_back(window->residentKilobytes / 1024.0);
  }
  return true;
}

} // namespace

int main(int argc, char* argv[])
{
  if (argc < 4) {
    std::fprintf(stderr, "usage: startup_bench RUNS PEGULON BASELINE...\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const std::vector<std::string> programs(argv + 2, argv + argc); // Pegulon first

  const auto config = pegulon::bench::UseFreshSettings("startup_bench");
  if (!config)
    return 1;

  WindowLauncher launcher;
  if (!launcher.IsConnected()) {
    std::fprintf(stderr, "startup_bench: cannot open display '%s'\n", std::getenv("DISPLAY"));
    return 1;
  }

  // One unmeasured start each fills the file cache for all.
  bool ok = true;
  for (const std::string& program : programs)
    ok = ok && Measure(launcher, program, nullptr);
  std::vector<Samples> samples(programs.size());
  // Each run in another order, so that neither drift nor the program
  // started just before favours any of them.
  pegulon::bench::RunOrder order(programs.size());
  for (int run = 0; ok && run < runs; ++run)
    for (const std::size_t which : order.Next())
      ok = ok && Measure(launcher, programs[which], &samples[which]);
  std::filesystem::remove_all(*config);
  if (!ok)
    return 1;

  std::printf("Start-up until the window is mapped and until it is first drawn, median of %d runs each\n", runs);
  std::printf("  %-16s %10s %10s %12s %12s %12s %12s\n", "", "mapped", "drawn", "VmRSS", "Pegulon/this", "", "");
  std::printf("  %-16s %10s %10s %12s %12s %12s %12s\n", "", "[ms]", "[ms]", "[MiB]", "mapped", "drawn", "memory");
  const double pegulonTime = Median(samples[0].milliseconds);
  const double pegulonDrawn = Median(samples[0].drawnMilliseconds);
  const double pegulonMemory = Median(samples[0].mebibytes);
  std::size_t missed = 0;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const double time = Median(samples[i].milliseconds);
    const double drawn = Median(samples[i].drawnMilliseconds);
    const double memory = Median(samples[i].mebibytes);
    missed += samples[i].milliseconds.size() - samples[i].drawnMilliseconds.size();
    const std::string name = std::filesystem::path(programs[i]).filename().string();
    std::printf("  %-16s %10.1f %10s %12.1f", name.c_str(), time, Cell(drawn, "%.1f").c_str(), memory);
    if (i > 0)
      std::printf(" %12s %12s %12s", Ratio(pegulonTime, time).c_str(), Ratio(pegulonDrawn, drawn).c_str(),
                  Ratio(pegulonMemory, memory).c_str());
    std::printf("\n");
  }
  if (missed > 0)
    std::printf("  (%zu runs without a drawing seen: no DAMAGE extension, or it came too late)\n", missed);
  std::printf("  (target: drawn within 1.1x of text_window)\n");
  return 0;
}
