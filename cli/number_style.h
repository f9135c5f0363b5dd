// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Numbers on the command line: with the decimal comma, as the window reads
// and writes them, or with the decimal point for scripts and sensors. Never
// both in one run, so "1.000" is no number unless the point was asked for,
// and "1,5" none when it was.

namespace pegulon::cli {

enum class Separator { Comma, Point };

std::optional<double> ReadNumber(std::string_view text, Separator separator);
std::string WriteNumber(double value, Separator separator);

} // namespace pegulon::cli
