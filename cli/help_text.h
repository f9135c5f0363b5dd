// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The texts --help and --version print, and the manual page's list of
// options, all written from the one option table.

namespace pegulon::cli {

std::string HelpText();
std::string VersionText();

// The OPTIONEN section's entries in the manual page's roff.
std::string ManualOptions();

} // namespace pegulon::cli
