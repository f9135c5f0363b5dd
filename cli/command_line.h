// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart/chart_text.h"
#include "chart/dip_chart.h"
#include "files/safe_write.h"

#include <functional>
#include <string>

// The program's calculation without a window, for sensors, cron jobs and
// printed dip charts. Needs no display, no D-Bus and no settings.

namespace pegulon {

// Whether the arguments ask for the window: none at all, or the toolkit's
// own window options alone, with which a session manager restarts it.
bool WantsWindow(int argc, char* argv[]);

// Writes the chart as PDF to a file, "-" for standard output.
using PdfWriter = std::function<WriteOutcome(const chart::DipChart&, const chart::ChartHeading&,
                                             const chart::ChartStyle&, const std::string& file)>;

namespace cli {
struct Request;
struct BookOutcome;
} // namespace cli

// The Tankbuch's commands (cli::RunBookTask), passed in so that a program
// that never keeps the log, the window program, does not load SQLite.
using BookTaskRunner = cli::BookOutcome (*)(const cli::Request& request);

// Runs the command line and returns the exit status: 0 done, 1 an input
// that cannot be computed or a file that cannot be written or read, 2 a
// wrong command line. Without a runner the Tankbuch's commands are refused.
int RunCommandLine(int argc, char* argv[], const PdfWriter& writePdf, BookTaskRunner runBookTask);

} // namespace pegulon
