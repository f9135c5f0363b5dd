// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/maker_chart.h"

#include "chart/number_style.h"
#include "text/blanks.h"
#include "text/outside_text.h"

#include <algorithm>
#include <cmath>

namespace pegulon::chart {

namespace {

// The fields are views into the line, so its text must outlive them. There is at least one field
// even without a separator, which lets the caller read fields[0] unchecked. "12,5;300" gives
// "12,5" and "300", whereas "12,5,300" gives three fields.
std::vector<std::string_view> Fields(std::string_view line)
{
  // A semicolon or a tab separates the columns where there is one, since a
  // comma may then be the decimal one; otherwise commas do.
  const char separator = line.find(';') != std::string_view::npos    ? ';'
                         : line.find('\t') != std::string_view::npos ? '\t'
                                                                     : ',';
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t end = line.find(separator, start);
    // For the last field the length is npos, which means the rest of the line.
    fields.push_back(TrimmedBlanks(line.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos)
      return fields;
    // After a separator at the very end, start equals the line's length and an empty field
    // follows: "5;" gives "5" and "".
    start = end + 1;
  }
}

std::optional<double> EitherNumber(std::string_view text)
{
  // Each field is judged on its own, the comma form first. The second try refuses any text with a
  // comma, so it only adds numbers written with a point.
  if (auto value = ReadNumber(text, Separator::Comma))
    return value;
  return ReadNumber(text, Separator::Point);
}

// Where the chart is linear between rows index-1 and index.
double Between(double x, double x0, double x1, double y0, double y1) { return y0 + (y1 - y0) * ((x - x0) / (x1 - x0)); }

} // namespace

MakerChartRead ReadMakerChart(std::string_view text)
{
  if (text.starts_with("\xEF\xBB\xBF")) // the byte-order mark spreadsheets write
    text.remove_prefix(3);
  MakerChart chart;
  bool anyLine = false;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    // Empty lines are counted too, so that the number in a message is the one an editor shows.
    ++lineNumber;
    const std::size_t end = text.find('\n');
    const std::string_view line = TrimmedBlanks(text.substr(0, end));
    // A last line without a line break takes all the remaining text, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty())
      continue;
    // The first line that is not empty, which is the only place where a heading may stand.
    const bool firstLine = !anyLine;
    anyLine = true;
    const std::vector<std::string_view> fields = Fields(line);
    const std::string where = "Zeile " + std::to_string(lineNumber) + ": ";
    const auto height = EitherNumber(fields[0]);
    // The height field alone decides what a heading is; a later line without a number there is an
    // error.
    if (!height && firstLine)
      continue; // the heading
    // Checked before the height's own error, so that a line without a second column is told the
    // expected format.
    if (fields.size() < 2)
      return {{}, where + "erwartet werden Höhe in cm und Inhalt in Litern, getrennt durch „;“ oder „,“"};
    const auto litres = EitherNumber(fields[1]);
    if (!height)
      return {{}, where + "die Höhe " + QuotedText(fields[0]) + " ist keine Zahl"};
    if (!litres)
      return {{}, where + "der Inhalt " + QuotedText(fields[1]) + " ist keine Zahl"};
    if (*height < 0.0 || *litres < 0.0)
      return {{}, where + "Höhe und Inhalt dürfen nicht negativ sein"};
    // Equal heights are refused as well, because Between divides by the difference of two
    // neighbouring heights.
    if (!chart.rows.empty() && *height <= chart.rows.back().height)
      return {{}, where + "die Höhe steigt nicht gegenüber der Zeile davor"};
    // Equal litres are allowed; MakerHeightFor takes the lowest of such rows.
    if (!chart.rows.empty() && *litres < chart.rows.back().litres)
      return {{}, where + "der Inhalt fällt gegenüber der Zeile davor"};
    chart.rows.push_back({.height = *height, .litres = *litres});
  }
  if (chart.rows.size() < 2)
    return {{}, "die Tabelle braucht mindestens zwei Zeilen mit Höhe und Inhalt"};
  // The percent is computed by dividing by the full tank's litres, so these must not be 0.
  if (chart.rows.back().litres <= 0.0)
    return {{}, "der volle Tank der Tabelle enthält keine Liter"};
  return {std::move(chart), {}};
}

bool IsMakerChart(const MakerChart& chart)
{
  // Written as a negation so that NaN litres in the last row fail too.
  if (chart.rows.size() < 2 || !(chart.rows.back().litres > 0.0))
    return false;
  for (std::size_t i = 0; i < chart.rows.size(); ++i) {
    const MakerRow& row = chart.rows[i];
    // NaN makes every comparison false and would slip through the order checks below, so
    // finiteness is tested first.
    if (!std::isfinite(row.height) || !std::isfinite(row.litres) || row.height < 0.0 || row.litres < 0.0)
      return false;
    if (i > 0 && (row.height <= chart.rows[i - 1].height || row.litres < chart.rows[i - 1].litres))
      return false;
  }
  return true;
}

// The chart must satisfy IsMakerChart: the first and the last row are read unchecked. The function
// returned holds its own copy of the rows and may outlive the chart.
ContentSource MakerSource(const MakerChart& chart, int count)
{
  const MakerRow full = chart.rows.back();
  return {.firstHeight = chart.rows.front().height,
          .fullHeight = full.height,
          .content =
              [rows = chart.rows, full, count](double height) {
                if (!(height >= rows.front().height)) // also NaN
                  return ContentResult{};
                if (height > full.height)
                  return ContentResult{.kind = ContentKind::Overfull};
                if (height == full.height)
                  return ContentResult{.kind = ContentKind::Full, .litres = full.litres * count, .percent = 100.0};
                // The checks before this leave a height from the first row up to just below the
                // last, so the row above and the one before it both exist.
                const auto above = std::upper_bound(rows.begin(), rows.end(), height,
                                                    [](double h, const MakerRow& row) { return h < row.height; });
                const MakerRow& below = *(above - 1);
                // Between 10 cm with 100 l and 20 cm with 300 l, a height of 15 cm gives 200 l. If
                // 300 l is the full tank, that is 66.7 percent; two linked tanks hold 400 l at the
                // same percent.
                const double litres = Between(height, below.height, above->height, below.litres, above->litres);
                return ContentResult{
                    .kind = ContentKind::Partial, .litres = litres * count, .percent = litres / full.litres * 100.0};
              },
          .fullLitres = full.litres * count};
}

MakerHeight MakerHeightFor(const MakerChart& chart, double litres, int count)
{
  const MakerRow& full = chart.rows.back();
  // Linked tanks share the litres evenly, so the search is made with the part of one tank and the
  // litres reported are multiplied back.
  const double each = litres / count;
  if (each > full.litres)
    return {.kind = MakerHeightKind::MoreThanFull, .litres = full.litres * count};
  if (each < chart.rows.front().litres)
    return {.kind = MakerHeightKind::BelowChart, .litres = chart.rows.front().litres * count};
  // The first row holding at least these litres; where rows hold the same,
  // the lowest of them.
  const auto reached = std::lower_bound(chart.rows.begin(), chart.rows.end(), each,
                                        [](const MakerRow& row, double l) { return row.litres < l; });
  // A row that matches exactly gives its own height without rounding. The test for the first row
  // protects the step back to the row before it.
  if (reached->litres == each || reached == chart.rows.begin())
    return {.height = reached->height};
  const MakerRow& below = *(reached - 1);
  // Between with the axes exchanged: 200 l between 100 l at 10 cm and 300 l at 20 cm gives 15 cm.
  // The divisor cannot be 0, since the row below holds less than the litres sought and this one
  // more.
  return {.height = Between(each, below.litres, reached->litres, below.height, reached->height)};
}

} // namespace pegulon::chart
