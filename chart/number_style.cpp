// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/number_style.h"

#include "calc/number_text.h"

#include <algorithm>
#include <charconv>

namespace pegulon::chart {

namespace {

// Turns numbers into text and back with the decimal separator the caller picks. Reading and the
// short forms hand that separator to the shared number text functions, while the round-trip and
// fixed forms let std::to_chars write a point and swap it for a comma afterwards. No function
// keeps state between calls.
char SeparatorChar(Separator separator) { return separator == Separator::Point ? '.' : ','; }

} // namespace

std::optional<double> ReadNumber(std::string_view text, Separator separator)
{
  return NumberFromText(text, SeparatorChar(separator));
}

std::string WriteNumber(double value, Separator separator)
{
  char room[NumberTextRoom];
  return std::string(room, WriteNumberText(value, room, SeparatorChar(separator)));
}

void AppendNumber(std::string& out, double value, Separator separator)
{
  char room[NumberTextRoom];
  out.append(room, WriteNumberText(value, room, SeparatorChar(separator)));
}

std::string WriteMessageNumber(double value, Separator separator)
{
  std::string text = WriteNumber(value, separator);
  const std::size_t e = text.find('E');
  if (e == std::string::npos)
    return text;
  // "E+308" as a power of ten with its exponent raised: 10³⁰⁸.
  static constexpr const char* Superscripts[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  std::string power = text.substr(0, e) + " · 10";
  // The plus sign matches neither branch and drops out. A zero is skipped only until the first
  // exponent digit is written: E-07 ends in ⁻⁷, but the zero of E+308 follows ³ and stays.
  for (const char c : text.substr(e + 1)) {
    if (c == '-')
      power += "⁻";
    else if (c >= '0' && c <= '9' && !(c == '0' && power.ends_with("10")) && !(c == '0' && power.ends_with("⁻")))
      power += Superscripts[c - '0'];
  }
  return power;
}

std::string WriteRoundTrip(double value, Separator separator)
{
  if (value == 0.0)
    return "0"; // also for -0
  char buffer[400];
  // Without a precision, to_chars writes the fewest digits that read back as the same double.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text(buffer, written.ec == std::errc() ? written.ptr : buffer);
  if (separator == Separator::Comma)
    std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

std::string WriteFixed(double value, int decimals, Separator separator)
{
  // to_chars, unlike printf, ignores the locale the toolkit may have set.
  char buffer[400];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // If the digits do not fit the buffer, the text is empty, not cut short.
  std::string text(buffer, written.ec == std::errc() ? written.ptr : buffer);
  // Must run before the comma goes in, because the set tested holds only the point: -0.04 at one
  // decimal gives -0.0, then 0.0, then 0,0.
  if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos)
    text.erase(0, 1); // a rounded -0,0 is no reading below empty
  if (separator == Separator::Comma)
    std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

} // namespace pegulon::chart
