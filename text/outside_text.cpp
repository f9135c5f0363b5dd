// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/outside_text.h"

#include <algorithm>

namespace pegulon {

namespace {

// The length of the valid UTF-8 sequence at the start of text, 0 where
// there is none.
std::size_t SequenceLength(std::string_view text)
{
  // Reads the first byte unchecked, so text must not be empty; both callers loop only while
  // something is left.
  const auto byte = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  if (byte < 0x80)
    return 1;
  // C0 and C1 could only begin overlong forms, and 80 to BF only continue a sequence, so none of
  // them may lead.
  if (byte >= 0xC2 && byte <= 0xDF)
    length = 2;
  else if (byte >= 0xE0 && byte <= 0xEF)
    length = 3;
  else if (byte >= 0xF0 && byte <= 0xF4)
    length = 4;
  else
    return 0;
  // Must come before the loop, which reads up to text[length - 1].
  if (text.size() < length)
    return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80)
      return 0;
  // Overlong three- and four-byte forms, surrogates and values above U+10FFFF.
  const auto second = static_cast<unsigned char>(text[1]);
  // The second byte alone decides these: ED A0 would begin U+D800, F4 90 would begin U+110000.
  if ((byte == 0xE0 && second < 0xA0) || (byte == 0xED && second > 0x9F) || (byte == 0xF0 && second < 0x90) ||
      (byte == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

void AppendHex(std::string& out, const char* prefix, unsigned value, int digits)
{
  static constexpr char Digits[] = "0123456789abcdef";
  out.append(prefix);
  // Highest digit first, with leading zeros: 0x9b in four digits shifts by 12, 8, 4 and 0 and
  // gives 009b.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out.push_back(Digits[(value >> shift) & 0xF]);
}

// The code point of a valid sequence.
unsigned CodePoint(std::string_view sequence)
{
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(sequence[k]); };
  switch (sequence.size()) {
  case 2:
    return (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
  case 3:
    return (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
  case 4:
    return (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 | (byte(3) & 0x3Fu);
  default:
    return byte(0);
  }
}

// Invisible characters that reorder, join or break the text around them:
// U+202E shows what follows backwards, so a line could say what it does not.
bool IsFormatControl(unsigned c)
{
  return c == 0xAD || c == 0x61C || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) ||
         c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F);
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
    else if (const unsigned c = CodePoint(text.substr(0, length)); length > 1 && IsFormatControl(c))
      AppendHex(out, c > 0xFFFF ? "\\U" : "\\u", c, c > 0xFFFF ? 8 : 4);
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
    // The length is at least 1 here, so the loop ends.
    text.remove_prefix(length);
  }
  return true;
}

} // namespace pegulon
