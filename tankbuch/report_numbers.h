// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Numbers in the Tankbuch's texts: the decimal comma unless a script asked
// for the point, rounded where a person reads them, in full where a program
// reads them back.

namespace pegulon {

// Rounded to decimals places, trailing zeros kept; never "-0".
std::string RoundedText(double value, int decimals, bool decimalPoint = false);

// Up to 15 significant digits, as the calculation shows them.
std::string FullText(double value, bool decimalPoint = false);

// Litres a day as a person says them: whole litres from 10 on, below that two
// significant digits (66, 6,6, 0,66).
std::string PerDayText(double litresPerDay, bool decimalPoint = false);

// Litres (or any quantity a person reads) with their thousands apart by a
// narrow no-break space (U+202F), as the Tankbuch writes every quantity of
// litres: "5 900", with one decimal "5 695,1".
std::string GroupedText(double value, int decimals = 0);

// The value with 15 significant digits, for JSON: the same digits as the text.
double Rounded15(double value);

} // namespace pegulon
