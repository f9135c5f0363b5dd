// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/outside_text.h"

#include <algorithm>

namespace pegulon {

namespace {

// The length of the valid UTF-8 sequence at the start of text, 0 where
// there is none.
std::size_t SequenceLength(std::string_view text)
{
  const auto byte = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  if (byte < 0x80)
    return 1;
  if (byte >= 0xC2 && byte <= 0xDF)
    length = 2;
  else if (byte >= 0xE0 && byte <= 0xEF)
    length = 3;
  else if (byte >= 0xF0 && byte <= 0xF4)
    length = 4;
  else
    return 0;
  if (text.size() < length)
    return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80)
      return 0;
  // Overlong three- and four-byte forms, surrogates and values above U+10FFFF.
  const auto second = static_cast<unsigned char>(text[1]);
  if ((byte == 0xE0 && second < 0xA0) || (byte == 0xED && second > 0x9F) || (byte == 0xF0 && second < 0x90) ||
      (byte == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

// The code point of a bidirectional embedding, override or isolate
// (U+202A to U+202E, U+2066 to U+2069), which turn the text after them
// around on the screen; 0 for any other sequence.
unsigned BidiControl(std::string_view sequence)
{
  if (sequence.size() != 3 || static_cast<unsigned char>(sequence[0]) != 0xE2)
    return 0;
  const auto second = static_cast<unsigned char>(sequence[1]);
  const auto third = static_cast<unsigned char>(sequence[2]);
  const unsigned point = 0x2000u | ((second & 0x3Fu) << 6) | (third & 0x3Fu);
  return (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069) ? point : 0;
}

void AppendHex(std::string& out, const char* prefix, unsigned value, int digits)
{
  static constexpr char Digits[] = "0123456789abcdef";
  out.append(prefix);
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out.push_back(Digits[(value >> shift) & 0xF]);
}

} // namespace

std::string EscapedText(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = SequenceLength(text);
    const auto byte = static_cast<unsigned char>(text[0]);
    if (length == 0) {
      AppendHex(out, "\\x", byte, 2);
      text.remove_prefix(1);
      continue;
    }
    if (length == 1 && (byte < 0x20 || byte == 0x7F))
      AppendHex(out, "\\x", byte, 2);
    else if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0)
      AppendHex(out, "\\u", static_cast<unsigned char>(text[1]), 4); // U+0080 to U+009F
    else if (const unsigned bidi = BidiControl(text.substr(0, length)); bidi != 0)
      AppendHex(out, "\\u", bidi, 4);
    else
      out.append(text.substr(0, length));
    text.remove_prefix(length);
  }
  return out;
}

bool NeedsEscaping(std::string_view text) { return EscapedText(text) != text; }

std::string QuotedText(std::string_view text)
{
  // Counted as EscapedText reads it: a byte that is no UTF-8 is one character.
  std::size_t cut = 0;
  for (std::size_t characters = 0; cut < text.size() && characters < LongestQuotedValue; ++characters)
    cut += std::max<std::size_t>(SequenceLength(text.substr(cut)), 1);
  if (cut >= text.size())
    return "„" + EscapedText(text) + "“";
  return "„" + EscapedText(text.substr(0, cut)) + "…“";
}

bool IsUtf8(std::string_view text)
{
  while (!text.empty()) {
    const std::size_t length = SequenceLength(text);
    if (length == 0)
      return false;
    text.remove_prefix(length);
  }
  return true;
}

} // namespace pegulon
