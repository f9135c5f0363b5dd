// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/report_numbers.h"

#include "calc/number_text.h"

#include <charconv>
#include <cmath>

namespace pegulon {

namespace {

// Turns doubles into text with a decimal comma or point, and a dash for what is not finite.
// RoundedText is the base: PerDayText chooses its decimals and trims its zeros, GroupedText spaces
// out its digits. FullText goes through NumberToText instead, and stands in when RoundedText's
// buffer is too small.
std::string WithPoint(std::string text, bool decimalPoint)
{
  if (decimalPoint)
    for (char& c : text)
      if (c == ',')
        c = '.';
  return text;
}

} // namespace

// A value that is no number (a sum of a stored value beyond sense) is shown
// as a dash, never as inf or nan.
constexpr const char* NoNumber = "–";

std::string RoundedText(double value, int decimals, bool decimalPoint)
{
  if (!std::isfinite(value))
    return NoNumber;
  // to_chars ignores the C locale, which the toolkit sets from the desktop.
  char buffer[400];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // The largest double has 309 digits before the point, so only a request for very many decimals
  // overflows the buffer.
  if (written.ec != std::errc{})
    return FullText(value, decimalPoint);
  std::string text(buffer, written.ptr);
  // -0.04 to one place comes out as "-0.0" and loses its sign here. This must happen before the
  // comma goes in, because the search knows only the point.
  if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-')
    text.erase(0, 1);
  if (!decimalPoint)
    for (char& c : text)
      if (c == '.')
        c = ',';
  return text;
}

std::string FullText(double value, bool decimalPoint)
{
  return std::isfinite(value) ? WithPoint(NumberToText(value), decimalPoint) : NoNumber;
}

std::string PerDayText(double litresPerDay, bool decimalPoint)
{
  const double size = std::fabs(litresPerDay);
  // The limits lie where rounding would add a digit: 9.96 is written as 10, not 10.0, and 0.996
  // becomes 1.0, trimmed to 1.
  const int decimals = size >= 9.5 ? 0 : size >= 0.995 ? 1 : 2;
  std::string text = RoundedText(litresPerDay, decimals, decimalPoint);
  // Without decimals the zeros belong to the number: 10 would shrink to 1.
  if (decimals > 0) {
    while (text.back() == '0')
      text.pop_back();
    if (text.back() == ',' || text.back() == '.')
      text.pop_back();
  }
  return text;
}

std::string GroupedText(double value, int decimals) { return GroupedThousands(RoundedText(value, decimals)); }

double Rounded15(double value)
{
  if (!std::isfinite(value))
    return value;
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  double rounded = value;
  std::from_chars(buffer, written.ptr, rounded);
  return rounded;
}

} // namespace pegulon
