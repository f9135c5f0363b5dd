// SPDX-License-Identifier: GPL-3.0-or-later
// pegulon-mqtt: pegulon with the MQTT bridge, which pegulon --mqtt becomes.
// It reads the same command line, so that a call that reaches it directly
// is understood alike; only --mqtt runs here what pegulon itself cannot.
#include "cli/book_tasks.h"
#include "cli/bridge_task.h"
#include "cli/command_line.h"

namespace {

pegulon::cli::BookOutcome RunTask(const pegulon::cli::Request& request)
{
  if (request.task == pegulon::cli::Task::Mqtt)
    return pegulon::cli::RunBridgeTask(request);
  return pegulon::cli::RunBookTask(request);
}

} // namespace

int main(int argc, char* argv[])
{
  return pegulon::RunCommandLine(
      argc, argv,
      [](auto&&...) {
        return pegulon::WriteOutcome{.written = false, .reason = "ein PDF schreibt pegulon, nicht pegulon-mqtt"};
      },
      &RunTask);
}
