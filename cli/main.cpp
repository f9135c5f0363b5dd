// SPDX-License-Identifier: GPL-3.0-or-later
// pegulon: the command line itself, free of the toolkit so that a sensor's
// call costs little more than starting any small program; the window and
// the PDF are handed over to the window program, the MQTT bridge, once its
// command line is found sound, to a program of its own.
#include "cli/book_tasks.h"
#include "cli/command_line.h"
#include "cli/window_program.h"

#include <cstdio>

namespace {

char** Arguments = nullptr;

pegulon::cli::BookOutcome RunTask(const pegulon::cli::Request& request)
{
  if (request.task == pegulon::cli::Task::Mqtt)
    return {.status = 1,
            .text = {},
            .file = "-",
            .error = "die MQTT-Brücke lässt sich nicht starten: " +
                     pegulon::cli::StartHelperProgram(pegulon::cli::BridgeProgramName, Arguments),
            .notice = {}};
  return pegulon::cli::RunBookTask(request);
}

} // namespace

int main(int argc, char* argv[])
{
  Arguments = argv;
  if (pegulon::WantsWindow(argc, argv)) {
    const std::string reason = pegulon::cli::StartWindowProgram(argv);
    std::fprintf(stderr, "pegulon: das Fenster lässt sich nicht öffnen: %s\n", reason.c_str());
    return 1;
  }
  return pegulon::RunCommandLine(
      argc, argv,
      [argv](auto&&...) {
        return pegulon::WriteOutcome{.written = false, .reason = pegulon::cli::StartWindowProgram(argv)};
      },
      &RunTask);
}
