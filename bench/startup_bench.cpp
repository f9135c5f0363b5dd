// Start-up: how long Pegulon takes from starting until its window is
// mapped, and how much memory it holds then, against the emptiest widget
// window of the same size started the same way, runs alternating.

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

struct Samples {
  std::vector<double> milliseconds;
  std::vector<double> mebibytes;
};

bool Measure(WindowLauncher& launcher, const std::string& program, Samples* samples)
{
  const auto window = launcher.Launch(program, 20.0);
  if (!window) {
    std::fprintf(stderr, "startup_bench: %s showed no window\n", program.c_str());
    return false;
  }
  pegulon::bench::Terminate(window->pid);
  if (samples) {
    samples->milliseconds.push_back(window->secondsToMap * 1000.0);
    samples->mebibytes.push_back(window->residentKilobytes / 1024.0);
  }
  return true;
}

} // namespace

int main(int argc, char* argv[])
{
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_bench PEGULON EMPTY_WINDOW [RUNS]\n");
    return 2;
  }
  const std::string pegulon = argv[1];
  const std::string empty = argv[2];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;

  // Both start with no settings, and neither may touch the user's.
  std::string configTemplate = (std::filesystem::temp_directory_path() / "pegulon-startup-XXXXXX").string();
  if (!mkdtemp(configTemplate.data())) {
    std::perror("startup_bench: mkdtemp");
    return 1;
  }
  const std::filesystem::path config = configTemplate;
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);

  WindowLauncher launcher;
  if (!launcher.IsConnected()) {
    std::fprintf(stderr, "startup_bench: cannot open display '%s'\n", std::getenv("DISPLAY"));
    return 1;
  }

  // One unmeasured start each fills the file cache for both.
  bool ok = Measure(launcher, pegulon, nullptr) && Measure(launcher, empty, nullptr);
  Samples pegulonSamples;
  Samples emptySamples;
  for (int run = 0; ok && run < runs; ++run) {
    // Alternating which goes first keeps drift from favouring either.
    if (run % 2 == 0)
      ok = Measure(launcher, pegulon, &pegulonSamples) && Measure(launcher, empty, &emptySamples);
    else
      ok = Measure(launcher, empty, &emptySamples) && Measure(launcher, pegulon, &pegulonSamples);
  }
  std::filesystem::remove_all(config);
  if (!ok)
    return 1;

  const double pegulonTime = Median(pegulonSamples.milliseconds);
  const double emptyTime = Median(emptySamples.milliseconds);
  const double pegulonMemory = Median(pegulonSamples.mebibytes);
  const double emptyMemory = Median(emptySamples.mebibytes);
  std::printf("Start-up until the window is mapped, median of %d runs each\n", runs);
  std::printf("  %-14s %12s %12s\n", "", "time [ms]", "VmRSS [MiB]");
  std::printf("  %-14s %12.1f %12.1f\n", "empty window", emptyTime, emptyMemory);
  std::printf("  %-14s %12.1f %12.1f\n", "Pegulon", pegulonTime, pegulonMemory);
  std::printf("  %-14s %11.2fx %11.2fx   (target 1.20x or less)\n", "Pegulon/empty", pegulonTime / emptyTime,
              pegulonMemory / emptyMemory);
  return 0;
}
