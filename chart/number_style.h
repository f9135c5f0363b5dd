// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Numbers outside the window: with the decimal comma, as the window reads
// and writes them, or with the decimal point for scripts and sensors. Never
// both in one run, so "1.000" is no number unless the point was asked for,
// and "1,5" none when it was.

namespace pegulon::chart {

enum class Separator { Comma, Point };

std::optional<double> ReadNumber(std::string_view text, Separator separator);

// At most 15 significant digits, as the window shows them.
std::string WriteNumber(double value, Separator separator);
// The same appended to out: a batch's answer costs no text of its own.
void AppendNumber(std::string& out, double value, Separator separator);

// The same in a message, where the exponent form would be read as a typing
// error: from 10^15 on and below 0,0001 as a power of ten, "1 · 10³⁰⁸",
// "2,5 · 10⁻⁵".
std::string WriteMessageNumber(double value, Separator separator = Separator::Comma);

// The shortest digits that read back as the same double, never the
// exponent form: for spreadsheets and programs that compute on.
std::string WriteRoundTrip(double value, Separator separator);

// Exactly `decimals` digits after the separator, never the exponent form:
// "7334,2" for a printed chart.
std::string WriteFixed(double value, int decimals, Separator separator);

} // namespace pegulon::chart
