// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The second program, which links the toolkit: the window, the PDF and
// printing. The command line hands those over to it in the same process, so
// that whoever started pegulon keeps its process id; the MQTT bridge alike.

namespace pegulon::cli {

// The programs this one hands a call over to: the window's, and the MQTT
// bridge's, which alone links libmosquitto.
inline constexpr const char* WindowProgramName = "pegulon-window";
inline constexpr const char* BridgeProgramName = "pegulon-mqtt";
// The one that speaks D-Bus, for the desktop's notifications.
inline constexpr const char* NotifyProgramName = "pegulon-notify";

// Beside this program in the build tree, else in ../libexec/pegulon/ as
// installed.
std::string HelperProgramPath(const char* name);

// Replaces this process by that program with the same arguments, so that
// whoever started pegulon (a shell, systemd) keeps its process.
// Returns only if that fails, with the German reason.
std::string StartHelperProgram(const char* name, char* argv[]);
inline std::string StartWindowProgram(char* argv[]) { return StartHelperProgram(WindowProgramName, argv); }

// Runs that program with these arguments and waits for it: its exit status,
// or -1 with the German reason where it did not run or end normally. Its
// standard error is this program's.
int RunHelperProgram(const char* name, const std::vector<std::string>& arguments, std::string& reason);

} // namespace pegulon::cli
