// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace pegulon::bench {

// One run of a program: its wall time in milliseconds and its peak memory.
struct TimedOutcome {
  double milliseconds = -1.0; // -1: it could not be started or did not end with status 0
  long peakKibibytes = -1;
};

// From spawning the program (arguments[0]) until it has ended, its output to
// /dev/null and its input from a file if one is named.
inline TimedOutcome TimedRunWithPeak(const std::vector<std::string>& arguments, const std::string& input = {})
{
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (!input.empty())
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return {};
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {};
  return {.milliseconds = std::chrono::duration<double, std::milli>(end - start).count(),
          .peakKibibytes = usage.ru_maxrss};
}

// Wall time alone, -1 as above.
inline double TimedRun(const std::vector<std::string>& arguments, const std::string& input = {})
{
  return TimedRunWithPeak(arguments, input).milliseconds;
}

} // namespace pegulon::bench
