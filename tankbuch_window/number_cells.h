// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// Numbers in the Tankbuch window's cells and fields: shown with their
// thousands apart as every quantity of the window is ("5 695,1"), read back
// whether the owner typed the grouping or not.

namespace pegulon {

// Rounded to decimals places and grouped; empty where there is no value.
QString NumberCell(const std::optional<double>& value, int decimals);

// A number as typed, with a decimal comma; the whole part may be grouped in
// threes by a space, a no-break space or a narrow one ("5 695,1").
std::optional<double> TypedNumber(const QString& text);

} // namespace pegulon
