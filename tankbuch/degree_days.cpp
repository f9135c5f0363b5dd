// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/degree_days.h"

#include "tankbuch/entry_checks.h"
#include "text/outside_text.h"

#include <charconv>
#include <map>

namespace pegulon {

namespace {

std::string_view Trimmed(std::string_view text)
{
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Digits with one decimal comma or point at most; nothing else.
std::optional<double> Number(std::string_view text)
{
  std::string plain(text);
  int separators = 0;
  for (char& c : plain) {
    if (c == ',' || c == '.') {
      c = '.';
      ++separators;
    } else if (c < '0' || c > '9') {
      return std::nullopt;
    }
  }
  if (plain.empty() || separators > 1 || plain.front() == '.' || plain.back() == '.')
    return std::nullopt;
  double value = 0.0;
  const auto read = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (read.ec != std::errc{} || read.ptr != plain.data() + plain.size())
    return std::nullopt;
  return value;
}

} // namespace

DegreeDaysFile ReadDegreeDays(std::string_view text)
{
  DegreeDaysFile file;
  std::map<std::string, int> lineOf; // counted from 1
  bool anyLine = false;
  int line = 0;
  const auto wrong = [&](std::string reason) {
    file.days.clear();
    file.wrongLine = line + 1;
    file.reason = std::move(reason);
    return file;
  };
  for (std::size_t at = 0; at <= text.size(); ++line) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view content = Trimmed(text.substr(at, end - at));
    at = end + 1;
    if (end == text.size() && content.empty())
      break;
    if (content.empty())
      continue;
    const bool first = !anyLine;
    anyLine = true;
    if (first && (content.front() < '0' || content.front() > '9'))
      continue; // a heading
    const std::size_t split = content.find_first_of(";\t");
    if (split == std::string_view::npos)
      return wrong("erwartet „JJJJ-MM;Gradtage“ oder „JJJJ-MM-TT;Gradtage“");
    DegreeDays entry{.period = std::string(Trimmed(content.substr(0, split))), .value = 0.0};
    const std::string_view valueText = Trimmed(content.substr(split + 1));
    const std::optional<double> value = Number(valueText);
    if (!value)
      return wrong(QuotedText(valueText) + " ist keine Zahl von Gradtagen");
    entry.value = *value;
    if (std::string reason = CheckDegreeDays(entry); !reason.empty())
      return wrong(std::move(reason));
    if (const auto [known, fresh] = lineOf.emplace(entry.period, line + 1); !fresh)
      return wrong(entry.period + " steht schon in Zeile " + std::to_string(known->second));
    file.days.push_back(std::move(entry));
  }
  if (file.days.empty())
    file.reason = "die Datei enthält keine Gradtage";
  return file;
}

} // namespace pegulon
