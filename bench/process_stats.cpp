// SPDX-License-Identifier: GPL-3.0-or-later
#include "process_stats.h"

#include <fstream>
#include <sstream>
#include <string>

namespace pegulon::bench {

namespace {

std::string ProcFile(pid_t pid, const char* name) { return "/proc/" + std::to_string(pid) + "/" + name; }

} // namespace

std::optional<long> ResidentKilobytes(pid_t pid)
{
  std::ifstream status(ProcFile(pid, "status"));
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) != 0)
      continue;
    std::istringstream fields(line.substr(6));
    long kilobytes = 0;
    if (fields >> kilobytes)
      return kilobytes;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<long long> CpuTicks(pid_t pid)
{
  std::ifstream stat(ProcFile(pid, "stat"));
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name in parentheses may itself hold spaces and parentheses;
  // the fields after the last ')' start with the state, field 3.
  const auto close = text.rfind(')');
  if (close == std::string::npos)
    return std::nullopt;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  for (int number = 3; number < 14; ++number)
    fields >> field;
  long long utime = 0;
  long long stime = 0;
  if (!(fields >> utime >> stime))
    return std::nullopt;
  return utime + stime;
}

} // namespace pegulon::bench
