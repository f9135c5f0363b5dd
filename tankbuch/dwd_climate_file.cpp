// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/dwd_climate_file.h"

#include "tankbuch/weather.h"
#include "text/blanks.h"
#include "text/outside_text.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pegulon {

namespace {

// Reads a station file of daily values into degree days, line by line, and takes it whole or not
// at all. The heading fixes the number of columns and the places of MESS_DATUM and TMK, and each
// later line is split by Fields and judged against them. A temperature passes through Number and a
// range check before it becomes degree days. The first fault empties the list and returns its line
// and reason, while a day marked -999 is only counted.
std::vector<std::string_view> Fields(std::string_view line)
{
  std::vector<std::string_view> fields;
  for (std::size_t at = 0;;) {
    const std::size_t end = line.find(';', at);
    fields.push_back(TrimmedBlanks(line.substr(at, end == std::string_view::npos ? line.npos : end - at)));
    // Empty fields are kept, the last one too: "a;;" gives three, so that a column's place never
    // shifts.
    if (end == std::string_view::npos)
      return fields;
    at = end + 1;
  }
}

std::optional<double> Number(std::string_view text)
{
  double value = 0.0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use and also takes "inf" and "nan", so the
  // end and the finiteness are checked: "4.5x" is no number.
  if (text.empty() || read.ec != std::errc{} || read.ptr != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::string_view WithoutCarriageReturn(std::string_view line)
{
  return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

} // namespace

bool IsDwdClimateFile(std::string_view text)
{
  const std::string_view first = TrimmedBlanks(text.substr(0, text.find('\n')));
  return first.substr(0, 12) == "STATIONS_ID;";
}

DegreeDaysFile ReadDwdClimateFile(std::string_view text)
{
  DegreeDaysFile file;
  file.skippedDays = 0;
  const auto wrong = [&](int line, std::string reason) {
    file.days.clear();
    file.wrongLine = line;
    file.reason = std::move(reason);
    return file;
  };
  std::size_t dateColumn = 0, meanColumn = 0, columns = 0;
  std::set<std::string> seen;
  int line = 0;
  // line counts from 0 and goes up on blank lines too, so that line + 1 is the number an editor
  // shows.
  for (std::size_t at = 0; at < text.size(); ++line) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view content = TrimmedBlanks(WithoutCarriageReturn(text.substr(at, end - at)));
    at = end + 1;
    if (content.empty())
      continue;
    const std::vector<std::string_view> fields = Fields(content);
    if (line == 0) {
      columns = fields.size();
      bool date = false, mean = false;
      for (std::size_t c = 0; c < fields.size(); ++c) {
        if (fields[c] == "MESS_DATUM")
          dateColumn = c, date = true;
        if (fields[c] == "TMK")
          meanColumn = c, mean = true;
      }
      if (!date || !mean)
        return wrong(1, "die Kopfzeile nennt keine Spalten MESS_DATUM und TMK");
      continue;
    }
    // Also guards the lookups below: with the heading's field count, dateColumn and meanColumn lie
    // within fields.
    if (fields.size() != columns)
      return wrong(line + 1, "erwartet " + std::to_string(columns) + " Felder wie in der Kopfzeile, nicht " +
                                 std::to_string(fields.size()));
    const std::string_view date = fields[dateColumn];
    bool digits = date.size() == 8;
    for (const char c : date)
      digits = digits && c >= '0' && c <= '9';
    if (!digits)
      return wrong(line + 1, QuotedText(date) + " ist kein Datum JJJJMMTT");
    DegreeDays entry{.period = std::string(date.substr(0, 4)) + "-" + std::string(date.substr(4, 2)) + "-" +
                               std::string(date.substr(6, 2)),
                     .value = 0.0};
    const std::optional<double> mean = Number(fields[meanColumn]);
    if (!mean)
      return wrong(line + 1, QuotedText(fields[meanColumn]) + " ist keine Tagesmitteltemperatur TMK");
    // Stands before the test for -999, so a date given once without and once with a value is
    // refused as well.
    if (!seen.insert(entry.period).second)
      return wrong(line + 1, entry.period + " steht zweimal in der Datei");
    // Must precede the range check, which would refuse -999 as too cold and with it the whole
    // file.
    if (*mean == -999.0) {
      ++file.skippedDays;
      continue;
    }
    if (*mean < -60.0 || *mean > 50.0)
      return wrong(line + 1, "TMK " + QuotedText(fields[meanColumn]) + " °C ist keine Tagesmitteltemperatur");
    // TMK has one decimal: so have its degree days.
    entry.value = std::round(KelvinDaysOfMeanTemperature(*mean) * 10.0) / 10.0;
    if (std::string reason = CheckDegreeDays(entry); !reason.empty())
      return wrong(line + 1, std::move(reason));
    file.days.push_back(std::move(entry));
  }
  if (file.days.empty())
    file.reason = file.skippedDays > 0 ? "die Datei enthält keinen Tag mit einer Tagesmitteltemperatur"
                                       : "die Datei enthält keine Tage";
  return file;
}

} // namespace pegulon
