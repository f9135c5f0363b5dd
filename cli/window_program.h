// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The second program, which links the toolkit: the window, the PDF and
// printing. The command line hands those over to it in the same process, so
// that whoever started pegulon keeps its process id.

namespace pegulon::cli {

// Beside this program in the build tree, else in ../libexec/pegulon/ as
// installed.
std::string WindowProgramPath();

// Replaces this process by the window program with the same arguments.
// Returns only if that fails, with the German reason.
std::string StartWindowProgram(char* argv[]);

} // namespace pegulon::cli
