// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: wall time of one content against /bin/true and a static
// C program computing the same formula; a batch of 1 000 000 readings with
// the decimal comma and with --punkt, each against a plain C loop over the
// same lines; a 3 001-row chart as CSV with Klöpper ends against flat
// ends; a chart as text and as PDF; one reading added to the Tankbuch
// against --liter, among the others and again the two in turn; runs
// alternating, each ratio against its baseline of the same run; and --liter
// against the window's start-up.

#include "run_order.h"
#include "statistics.h"
#include "timed_run.h"
#include "window_launcher.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using pegulon::bench::Median;

namespace {

struct Command {
  std::string name;
  std::vector<std::string> arguments; // the program first
  double targetMilliseconds = 0.0;    // 0: none
  std::string input;                  // a file for standard input, or none
  std::vector<double> milliseconds;
};

// Wall time from spawning until the program has ended, output to /dev/null.
double RunOnce(const Command& command) { return pegulon::bench::TimedRun(command.arguments, command.input); }

// 1 000 000 readings as a sensor's log has them, heights in tenths of a
// millimetre over the whole tank, with the decimal comma or point.
std::string WriteReadings(const std::filesystem::path& file, char separator)
{
  std::FILE* out = std::fopen(file.c_str(), "w");
  if (!out)
    return {};
  for (int i = 0; i < 1000000; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%d%c%02d 2 6%c25\n", (i % 20000) / 100, separator, i % 100, separator);
    std::fputs(line, out);
  }
  return std::fclose(out) == 0 ? file.string() : std::string();
}

void PrintRatio(const char* what, const Command& measured, const Command& baseline, double target)
{
  const double ratio = Median(measured.milliseconds) / Median(baseline.milliseconds);
  if (target > 0.0)
    std::printf("  %-44s %8.2fx  (target <= %gx: %s)\n", what, ratio, target, ratio <= target ? "met" : "MISSED");
  else
    std::printf("  %-44s %8.2fx\n", what, ratio);
}

} // namespace

int main(int argc, char* argv[])
{
  if (argc < 5) {
    std::fprintf(stderr, "usage: cli_bench RUNS PEGULON FORMULA_ONCE FORMULA_LOOP\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const std::string pegulon = argv[2];
  const std::filesystem::path scratch = std::filesystem::temp_directory_path();
  const std::string pdf = (scratch / "cli_bench-chart.pdf").string();
  const std::string book = (scratch / "cli_bench-tankbuch.sqlite").string();
  std::filesystem::remove(book);
  const std::string readings = WriteReadings(scratch / "cli_bench-readings.txt", ',');
  const std::string pointReadings = WriteReadings(scratch / "cli_bench-readings-punkt.txt", '.');
  if (readings.empty() || pointReadings.empty()) {
    std::fprintf(stderr, "cli_bench: cannot write the readings\n");
    return 1;
  }

  const auto command = [](std::string name, std::vector<std::string> arguments, double target = 0.0,
                          std::string input = {}) {
    return Command{.name = std::move(name),
                   .arguments = std::move(arguments),
                   .targetMilliseconds = target,
                   .input = std::move(input),
                   .milliseconds = {}};
  };
  const std::vector<std::string> chart3001 = {pegulon, "--peiltabelle", "3", "10", "--schritt", "0,1"};
  const auto with = [](std::vector<std::string> base, std::initializer_list<std::string> more) {
    base.insert(base.end(), more);
    return base;
  };
  std::vector<Command> commands = {
      command("/bin/true", {"/bin/true"}),
      command("static C, one content", {argv[3], "80", "2", "6,25"}),
      command("--version", {pegulon, "--version"}),
      command("--liter 80 2 6,25", {pegulon, "--liter", "80", "2", "6,25"}),
      command("C loop, 1 000 000 lines", {argv[4]}, 0.0, readings),
      command("--liter -, 1 000 000 lines", {pegulon, "--liter", "-"}, 0.0, readings),
      command("chart 3001 rows, CSV, flat", with(chart3001, {"--csv"})),
      command("chart 3001 rows, CSV, Klöpper", with(chart3001, {"--csv", "--boden", "kloepper"})),
      command("chart 3001 rows, text", chart3001, 20.0),
      command("chart 3001 rows, PDF", with(chart3001, {"--pdf", pdf}), 300.0),
      command("--buch-peilung 80", {pegulon, "--buch-datei", book, "--buch-peilung", "80"}),
      command("C loop, 1 000 000 lines, point", {argv[4]}, 0.0, pointReadings),
      command("--punkt --liter -, 1 000 000 lines", {pegulon, "--punkt", "--liter", "-"}, 0.0, pointReadings),
  };
  // The sensor's tank, made once; every run of --buch-peilung adds a reading to it.
  if (RunOnce(command("--buch-tank", {pegulon, "--buch-datei", book, "--buch-tank", "Keller", "2", "6,25"})) < 0.0) {
    std::fprintf(stderr, "cli_bench: cannot make the Tankbuch %s\n", book.c_str());
    return 1;
  }
  // One unmeasured run each fills the file cache.
  for (const Command& each : commands) {
    if (RunOnce(each) < 0.0) {
      std::fprintf(stderr, "cli_bench: %s failed\n", each.name.c_str());
      return 1;
    }
  }
  // Each run in another order: the PDF's written megabytes and 250 ms of
  // work slow the next command most.
  pegulon::bench::RunOrder order(commands.size());
  for (int run = 0; run < runs; ++run)
    for (const std::size_t i : order.Next())
      commands[i].milliseconds.push_back(RunOnce(commands[i]));
  // A sensor's reading against --liter once more, the two in turn with
  // nothing else in between, as a cron job's calls follow each other.
  Command reading = commands[10];
  Command liter = commands[3];
  reading.milliseconds.clear();
  liter.milliseconds.clear();
  for (int run = 0; run < 3 * runs; ++run) {
    liter.milliseconds.push_back(RunOnce(liter));
    reading.milliseconds.push_back(RunOnce(reading));
  }
  std::filesystem::remove(pdf);
  std::filesystem::remove(readings);
  std::filesystem::remove(pointReadings);
  for (const char* suffix : {"", "-wal", "-shm"})
    std::filesystem::remove(book + suffix);
  // The window, started as the desktop starts it, until it is mapped.
  double windowMilliseconds = 0.0;
  if (const auto config = pegulon::bench::UseFreshSettings("cli_bench")) {
    pegulon::bench::WindowLauncher launcher;
    std::vector<double> samples;
    for (int run = 0; launcher.IsConnected() && run <= runs; ++run) {
      const auto window = launcher.Launch(pegulon, 20.0);
      if (!window)
        break;
      pegulon::bench::Terminate(window->pid);
      if (run > 0)
        samples.push_back(window->secondsToMap * 1000.0);
    }
    windowMilliseconds = Median(samples);
    std::filesystem::remove_all(*config);
  }

  const double trueTime = Median(commands[0].milliseconds);
  const double versionTime = Median(commands[2].milliseconds);
  std::printf("Command line, wall time, median of %d runs each\n", runs);
  std::printf("  %-30s %10s %12s %13s %10s\n", "", "time [ms]", "/ /bin/true", "/ --version", "target");
  for (const Command& each : commands) {
    const double time = Median(each.milliseconds);
    std::printf("  %-30s %10.2f %11.2fx %12.2fx", each.name.c_str(), time, time / trueTime, time / versionTime);
    if (each.targetMilliseconds > 0.0)
      std::printf(" %7.0f ms %s", each.targetMilliseconds, time < each.targetMilliseconds ? "met" : "MISSED");
    std::printf("\n");
  }
  std::printf("Ratios\n");
  PrintRatio("--liter against /bin/true", commands[3], commands[0], 3.0);
  PrintRatio("--liter against the static C program", commands[3], commands[1], 0.0);
  PrintRatio("1 000 000 lines against the C loop", commands[5], commands[4], 1.15);
  PrintRatio("the same with --punkt", commands[12], commands[11], 1.15);
  PrintRatio("--punkt against the decimal comma", commands[12], commands[5], 1.0);
  PrintRatio("3001-row CSV, Klöpper against flat ends", commands[7], commands[6], 3.0);
  PrintRatio("one reading into the Tankbuch against --liter", commands[10], commands[3], 0.0);
  std::printf("  %-44s %8.2f ms against %.2f ms, %d runs each\n",
              "the same, the two in turn:", Median(reading.milliseconds), Median(liter.milliseconds), 3 * runs);
  PrintRatio("one reading against --liter, in turn", reading, liter, 2.0);
  if (windowMilliseconds > 0.0) {
    const double literTime = Median(commands[3].milliseconds);
    std::printf("  %-24s %10.2f   (--liter takes %.2fx of the window's start-up)\n", "window until mapped",
                windowMilliseconds, literTime / windowMilliseconds);
  } else {
    std::printf("  window start-up not measured: no display\n");
  }
  return 0;
}
