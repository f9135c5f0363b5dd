// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/topic_id.h"

namespace pegulon {

namespace {

// The bytes of the UTF-8 character starting here; 1 for a byte that starts none.
std::size_t CharacterLength(std::string_view text, std::size_t at)
{
  // Read as unsigned, since a lead byte in a signed char would be negative and fail the
  // comparisons below.
  const auto byte = static_cast<unsigned char>(text[at]);
  const std::size_t length = byte >= 0xF0 && byte <= 0xF4 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 1;
  // A character cut off by the end of the text counts as a single byte, which also keeps the loop
  // below inside the text.
  if (length == 1 || at + length > text.size())
    return 1;
  // Continuation bytes have the form 10xxxxxx. In 0xC3 followed by "a" the second byte is none, so
  // the result is "_a" and the letter survives.
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80)
      return 1;
  return length;
}

// What a German reader writes for the letter where ASCII has none.
std::string_view Spelt(std::string_view character)
{
  static constexpr std::pair<std::string_view, std::string_view> Letters[] = {
      {"ä", "ae"}, {"Ä", "ae"}, {"ö", "oe"}, {"Ö", "oe"}, {"ü", "ue"}, {"Ü", "ue"}, {"ß", "ss"}, {"ẞ", "ss"}};
  for (const auto& [letter, spelt] : Letters)
    if (character == letter)
      return spelt;
  return {};
}

std::string Id(std::string_view tankName, bool spellGerman)
{
  std::string id;
  for (std::size_t at = 0; at < tankName.size();) {
    const std::size_t length = CharacterLength(tankName, at);
    char c = tankName[at];
    // Folds ASCII only and by hand, so the id does not depend on the locale.
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    const std::string_view spelt = spellGerman ? Spelt(tankName.substr(at, length)) : std::string_view();
    if (!spelt.empty())
      id += spelt;
    else
      id.push_back(length == 1 && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') ? c : '_');
    // Stepping by whole characters gives a two-byte letter one "_": "Öl" becomes "_l", or "oel"
    // with spellGerman.
    at += length;
  }
  return id;
}

} // namespace

std::string TopicId(std::string_view tankName) { return Id(tankName, true); }

std::string FirstTopicId(std::string_view tankName) { return Id(tankName, false); }

} // namespace pegulon
