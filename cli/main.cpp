// SPDX-License-Identifier: GPL-3.0-or-later
// pegulon: the command line itself, free of the toolkit so that a sensor's
// call costs little more than starting any small program; the window and
// the PDF are handed over to the window program.
#include "cli/book_tasks.h"
#include "cli/command_line.h"
#include "cli/window_program.h"

#include <cstdio>

int main(int argc, char* argv[])
{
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
      &pegulon::cli::RunBookTask);
}
