// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's calculation without a window, for scripts, cron jobs and
// printed dip charts. Needs no display, no D-Bus and no settings.

namespace pegulon {

// Whether the arguments ask for the window: none at all, or the toolkit's
// own window options with which a session manager restarts a program.
bool WantsWindow(int argc, char* argv[]);

// Runs the command line and returns the exit status: 0 done, 1 an input
// that cannot be computed or a file that cannot be written, 2 a wrong
// command line.
int RunCommandLine(int argc, char* argv[]);

} // namespace pegulon
