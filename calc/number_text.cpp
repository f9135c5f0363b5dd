// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pegulon {

std::string NumberToText(double value)
{
  if (value == 0.0)
    return "0"; // also for -0, which would read "-0"
  char buffer[64];
  // to_chars ignores the C locale, which the toolkit sets from the desktop.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  if (error != std::errc{})
    return {};
  std::string text(buffer, end);
  for (char& c : text) {
    if (c == '.')
      c = ',';
    else if (c == 'e')
      c = 'E';
  }
  return text;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view text)
{
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// Checks the German form and writes it in the form from_chars reads:
// "-6,25E+01" becomes "-6.25e+01".
std::optional<std::string> ToPortableForm(std::string_view text)
{
  std::string portable;
  portable.reserve(text.size());
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-')
      portable += '-';
    ++i;
  }
  std::size_t mantissaDigits = 0;
  bool comma = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      portable += c;
      ++mantissaDigits;
    } else if (c == ',' && !comma) {
      portable += '.';
      comma = true;
    } else {
      break;
    }
  }
  if (mantissaDigits == 0)
    return std::nullopt;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    portable += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
      portable += text[i++];
    std::size_t exponentDigits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++exponentDigits)
      portable += text[i];
    if (exponentDigits == 0)
      return std::nullopt;
  }
  if (i != text.size())
    return std::nullopt;
  return portable;
}

} // namespace

std::optional<double> NumberFromText(std::string_view text)
{
  const auto portable = ToPortableForm(TrimBlanks(text));
  if (!portable)
    return std::nullopt;
  double value = 0.0;
  const char* first = portable->data();
  const char* last = first + portable->size();
  const auto [end, error] = std::from_chars(first, last, value);
  // Out of range means beyond the largest double or below the smallest.
  if (error != std::errc{} || end != last || !std::isfinite(value))
    return std::nullopt;
  return value;
}

} // namespace pegulon
