// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace pegulon::cli {

extern const char* const HelpText;
extern const char* const VersionText;

} // namespace pegulon::cli
