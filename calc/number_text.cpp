// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pegulon {

std::string NumberToText(double value)
{
  char room[NumberTextRoom];
  return std::string(room, WriteNumberText(value, room));
}

char* WriteNumberText(double value, char* room, char separator)
{
  if (value == 0.0) {
    *room = '0'; // also for -0, which would read "-0"
    return room + 1;
  }
  // to_chars ignores the C locale, which the toolkit sets from the desktop.
  const auto [end, error] = std::to_chars(room, room + NumberTextRoom, value, std::chars_format::general, 15);
  if (error != std::errc{})
    return room;
  for (char* c = room; c != end; ++c) {
    if (*c == '.')
      *c = separator;
    else if (*c == 'e')
      *c = 'E';
  }
  return end;
}

std::string GroupedThousands(std::string_view number)
{
  if (number.find_first_of("Ee") != std::string_view::npos)
    return std::string(number);
  const std::size_t sign = !number.empty() && (number.front() == '-' || number.front() == '+') ? 1 : 0;
  const std::size_t whole = std::min(number.find_first_of(",.", sign), number.size());
  for (std::size_t i = sign; i < whole; ++i)
    if (number[i] < '0' || number[i] > '9')
      return std::string(number); // no number: a dash stays a dash
  std::string grouped(number.substr(0, sign));
  for (std::size_t i = sign; i < whole; ++i) {
    if (i > sign && (whole - i) % 3 == 0)
      grouped += "\u202F"; // a narrow no-break space: the number never breaks apart
    grouped += number[i];
  }
  grouped += number.substr(whole);
  return grouped;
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

// Checks the form and writes it as from_chars reads it, into room of at
// least text's size (it is never longer): "-6,25E+01" becomes "-6.25e+01".
// Returns the end, or nothing where the text is no number.
char* ToPortableForm(std::string_view text, char separator, char* room)
{
  char* out = room;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-')
      *out++ = '-';
    ++i;
  }
  std::size_t mantissaDigits = 0;
  bool decimal = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      *out++ = c;
      ++mantissaDigits;
    } else if (c == separator && !decimal) {
      *out++ = '.';
      decimal = true;
    } else {
      break;
    }
  }
  if (mantissaDigits == 0)
    return nullptr;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    *out++ = 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
      *out++ = text[i++];
    std::size_t exponentDigits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++exponentDigits)
      *out++ = text[i];
    if (exponentDigits == 0)
      return nullptr;
  }
  if (i != text.size())
    return nullptr;
  return out;
}

} // namespace

std::optional<double> NumberFromText(std::string_view text) { return NumberFromText(text, ','); }

std::optional<double> NumberFromText(std::string_view text, char separator)
{
  text = TrimBlanks(text);
  // A reading fits on the stack; only a text padded with thousands of
  // zeros needs the heap.
  char stackRoom[128];
  std::string heapRoom;
  char* room = stackRoom;
  if (text.size() > sizeof stackRoom) {
    heapRoom.resize(text.size());
    room = heapRoom.data();
  }
  const char* last = ToPortableForm(text, separator, room);
  if (!last)
    return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(room, last, value);
  // Out of range means beyond the largest double or below the smallest.
  if (error != std::errc{} || end != last || !std::isfinite(value))
    return std::nullopt;
  return value;
}

} // namespace pegulon
