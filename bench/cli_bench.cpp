// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: wall time of a 3,000-row dip chart as text and as PDF
// and of one content, against /bin/true and the program's own --version
// started the same way, runs alternating; and --liter against the window's
// start-up until it is mapped.

#include "statistics.h"
#include "window_launcher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

using pegulon::bench::Median;

namespace {

struct Command {
  std::string name;
  std::vector<std::string> arguments; // the program first
  double targetMilliseconds = 0.0;    // 0: a baseline
  std::vector<double> milliseconds;
};

// Wall time from spawning until the program has ended, output to /dev/null.
double RunOnce(const Command& command)
{
  std::vector<char*> argv;
  for (const std::string& argument : command.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    return -1.0;
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1.0;
  return std::chrono::duration<double, std::milli>(end - start).count();
}

} // namespace

int main(int argc, char* argv[])
{
  if (argc < 3) {
    std::fprintf(stderr, "usage: cli_bench RUNS PEGULON\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const std::string pegulon = argv[2];
  const std::string pdf = (std::filesystem::temp_directory_path() / "cli_bench-chart.pdf").string();

  const auto command = [](std::string name, std::vector<std::string> arguments, double target = 0.0) {
    return Command{
        .name = std::move(name), .arguments = std::move(arguments), .targetMilliseconds = target, .milliseconds = {}};
  };
  std::vector<Command> commands = {
      command("/bin/true", {"/bin/true"}),
      command("--version", {pegulon, "--version"}),
      command("--liter 80 2 6,25", {pegulon, "--liter", "80", "2", "6,25"}),
      command("chart 3000 rows, text", {pegulon, "--peiltabelle", "3", "10", "--schritt", "0,1"}, 20.0),
      command("chart 3000 rows, PDF", {pegulon, "--peiltabelle", "3", "10", "--schritt", "0,1", "--pdf", pdf}, 300.0),
  };
  // One unmeasured run each fills the file cache.
  for (const Command& each : commands) {
    if (RunOnce(each) < 0.0) {
      std::fprintf(stderr, "cli_bench: %s failed\n", each.name.c_str());
      return 1;
    }
  }
  for (int run = 0; run < runs; ++run) {
    for (std::size_t i = 0; i < commands.size(); ++i) {
      Command& each = commands[(i + static_cast<std::size_t>(run)) % commands.size()];
      each.milliseconds.push_back(RunOnce(each));
    }
  }
  std::filesystem::remove(pdf);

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
  const double versionTime = Median(commands[1].milliseconds);
  std::printf("Command line, wall time, median of %d runs each\n", runs);
  std::printf("  %-24s %10s %12s %13s %10s\n", "", "time [ms]", "/ /bin/true", "/ --version", "target");
  for (const Command& each : commands) {
    const double time = Median(each.milliseconds);
    std::printf("  %-24s %10.2f %11.2fx %12.2fx", each.name.c_str(), time, time / trueTime, time / versionTime);
    if (each.targetMilliseconds > 0.0)
      std::printf(" %7.0f ms %s", each.targetMilliseconds, time < each.targetMilliseconds ? "met" : "MISSED");
    std::printf("\n");
  }
  if (windowMilliseconds > 0.0) {
    const double literTime = Median(commands[2].milliseconds);
    std::printf("  %-24s %10.2f   (--liter takes %.2fx of the window's start-up)\n", "window until mapped",
                windowMilliseconds, literTime / windowMilliseconds);
  } else {
    std::printf("  window start-up not measured: no display\n");
  }
  return 0;
}
