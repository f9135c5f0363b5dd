// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/degree_days.h"

#include "tankbuch/dwd_climate_file.h"
#include "tankbuch/report_numbers.h"
#include "text/blanks.h"
#include "text/outside_text.h"

#include <charconv>
#include <cmath>
#include <map>

namespace pegulon {

namespace {

// Reads a file of monthly or daily degree days into entries, checks each one, and words the
// summary of an import. A DWD climate file is recognised first and goes to its own reader; other
// text is split into lines here, each with a period and a number. Reading is all or nothing: the
// first wrong line drops the entries gathered so far and is reported with its number and a German
// reason.
bool Digits(std::string_view text, std::size_t from, std::size_t count)
{
  for (std::size_t i = from; i < from + count; ++i)
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
      return false;
  return true;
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
  // "512,3" passes as 512.3, but "1.234,5" has two separators and is refused, so a thousands point
  // is not mistaken for a decimal one. Signs and exponents already failed in the loop. The
  // separator is made a point because from_chars reads that in any locale.
  if (plain.empty() || separators > 1 || plain.front() == '.' || plain.back() == '.')
    return std::nullopt;
  double value = 0.0;
  const auto read = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (read.ec != std::errc{} || read.ptr != plain.data() + plain.size())
    return std::nullopt;
  return value;
}

} // namespace

std::string CheckDegreeDays(const DegreeDays& days)
{
  const std::string_view p = days.period;
  const bool monthly = p.size() == 7 && Digits(p, 0, 4) && p[4] == '-' && Digits(p, 5, 2);
  const bool daily =
      p.size() == 10 && Digits(p, 0, 4) && p[4] == '-' && Digits(p, 5, 2) && p[7] == '-' && Digits(p, 8, 2);
  if (!monthly && !daily)
    return "erwartet JJJJ-MM oder JJJJ-MM-TT vor dem Semikolon";
  // The shape test above guarantees digits at these places, so stoi cannot throw.
  const int year = std::stoi(std::string(p.substr(0, 4)));
  const int month = std::stoi(std::string(p.substr(5, 2)));
  if (year < 1970 || month < 1 || month > 12)
    return "kein gültiger Monat " + QuotedText(p.substr(0, 7));
  if (daily) {
    static constexpr int lengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int day = std::stoi(std::string(p.substr(8, 2)));
    // The table gives February 29 days, and the test below takes the last one away outside leap
    // years: 2000 has a 29 February, 2100 does not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day < 1 || day > lengths[month - 1] || (month == 2 && day == 29 && !leap))
      return "kein gültiger Tag " + QuotedText(p);
  }
  // A day's degree days stay below 40 anywhere people heat with oil; a month's below 1000.
  const double most = daily ? 100.0 : 2000.0;
  if (!(std::isfinite(days.value) && days.value >= 0.0 && days.value <= most))
    return "die Gradtage müssen zwischen 0 und " + std::to_string(static_cast<int>(most)) + " liegen";
  return {};
}

DegreeDaysFile ReadDegreeDays(std::string_view text)
{
  if (IsDwdClimateFile(text))
    return ReadDwdClimateFile(text);
  DegreeDaysFile file;
  std::map<std::string, int> lineOf; // counted from 1
  bool anyLine = false;
  int line = 0;
  // Called before the loop raises the line count, hence the + 1 for a number counted from 1.
  const auto wrong = [&](std::string reason) {
    file.days.clear();
    file.wrongLine = line + 1;
    file.reason = std::move(reason);
    return file;
  };
  // The <= admits one more pass at the end of the text, where the empty rest after a final line
  // break stops the loop. A last line without a break is still read, since at then moves beyond
  // the size.
  for (std::size_t at = 0; at <= text.size(); ++line) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view content = TrimmedBlanks(text.substr(at, end - at));
    at = end + 1;
    if (end == text.size() && content.empty())
      break;
    if (content.empty())
      continue;
    const bool first = !anyLine;
    anyLine = true;
    // Only the first line that is not blank may be a heading; a later line starting with a letter
    // is reported as wrong.
    if (first && (content.front() < '0' || content.front() > '9'))
      continue; // a heading
    const std::size_t split = content.find_first_of(";\t");
    if (split == std::string_view::npos)
      return wrong("erwartet „JJJJ-MM;Gradtage“ oder „JJJJ-MM-TT;Gradtage“");
    DegreeDays entry{.period = std::string(TrimmedBlanks(content.substr(0, split))), .value = 0.0};
    const std::string_view valueText = TrimmedBlanks(content.substr(split + 1));
    const std::optional<double> value = Number(valueText);
    if (!value)
      return wrong(QuotedText(valueText) + " ist keine Zahl von Gradtagen");
    entry.value = *value;
    if (std::string reason = CheckDegreeDays(entry); !reason.empty())
      return wrong(std::move(reason));
    // Periods are compared as text, so the same day twice is refused, while "2026-01" and
    // "2026-01-15" may stand in one file.
    if (const auto [known, fresh] = lineOf.emplace(entry.period, line + 1); !fresh)
      return wrong(entry.period + " steht schon in Zeile " + std::to_string(known->second));
    file.days.push_back(std::move(entry));
  }
  // Here wrongLine stays 0, as no single line is to blame.
  if (file.days.empty())
    file.reason = "die Datei enthält keine Gradtage";
  return file;
}

} // namespace pegulon

namespace pegulon {

std::string DegreeDaysSummary(const std::vector<DegreeDays>& days, int skippedDays)
{
  std::size_t daily = 0;
  double sum = 0.0;
  for (const DegreeDays& entry : days) {
    // Tells days from months by length alone, ten characters for "2026-01-15", and so relies on
    // periods that passed CheckDegreeDays.
    daily += entry.period.size() == 10 ? 1 : 0;
    sum += entry.value;
  }
  const std::size_t monthly = days.size() - daily;
  std::string text;
  if (daily > 0)
    text = std::to_string(daily) + (daily == 1 ? " Tag" : " Tage");
  if (monthly > 0)
    text += (text.empty() ? "" : ", ") + std::to_string(monthly) + (monthly == 1 ? " Monat" : " Monate");
  text += ", " + GroupedText(std::round(sum)) + " Kd";
  // A negative count adds nothing: the file's format has no way to mark a day without a value, so
  // claiming that none is missing would say too much.
  if (skippedDays == 0)
    text += ", kein Tag ohne Wert";
  else if (skippedDays > 0)
    text += ", " + std::to_string(skippedDays) + (skippedDays == 1 ? " Tag" : " Tage") + " ohne Wert";
  return text;
}

} // namespace pegulon
