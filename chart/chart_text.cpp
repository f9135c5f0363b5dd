// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chart_text.h"

#include "text/csv_cell.h"
#include "text/outside_text.h"

#include <algorithm>
#include <vector>

namespace pegulon::chart {

namespace {

// Columns on a terminal: UTF-8 continuation bytes take none.
std::size_t DisplayWidth(std::string_view text)
{
  // "Höhe [cm]" has 10 bytes but 9 columns, because ö takes two bytes; padding by size() would
  // shift the headings.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Brings its own leading comma, so it can be appended to any title: 3 gives ", 3 verbundene
// Tanks", 1 gives nothing.
std::string Linked(int count) { return count > 1 ? ", " + std::to_string(count) + " verbundene Tanks" : std::string(); }

} // namespace

// The separator applies to the numbers in the title too, so that title and rows are written alike.
ChartHeading DescribeTank(const TankShape& tank, Separator separator)
{
  const std::string D = "Tankdurchmesser D = " + WriteNumber(tank.diameter, separator) + " m";
  // A lying tank leaves the switch for the return at the end, whose title names no form; the other
  // two forms put theirs first.
  switch (tank.form) {
  case TankForm::Lying:
    break;
  case TankForm::Upright:
    return {.tank = FormTitle(tank.form) + ", " + D + ", Tankhöhe über alles = " + WriteNumber(tank.length, separator) +
                    " m" + Linked(tank.count),
            .ends = EndsTitle(tank.ends)};
  case TankForm::Sphere:
    // A sphere has no ends, and HeadingLine leaves out the comma when ends is empty.
    return {.tank = FormTitle(tank.form) + ", " + D + Linked(tank.count), .ends = {}};
  }
  return {.tank = D + ", Tanklänge L = " + WriteNumber(tank.length, separator) + " m" + Linked(tank.count),
          .ends = EndsTitle(tank.ends)};
}

ChartHeading DescribeMakerChart(std::string_view file, int count)
{
  return {.tank = "Tabelle des Herstellers " + QuotedText(file) + Linked(count), .ends = {}};
}

std::string HeadingLine(const ChartHeading& heading)
{
  return heading.ends.empty() ? heading.tank : heading.tank + ", " + heading.ends;
}

RowCells ChartCells(const ChartRow& row, const ChartStyle& style)
{
  // The height is not rounded to the style's decimals, so the digits after its separator can
  // differ from row to row. ChartAsText lines the column up for this reason.
  return {WriteNumber(row.height, style.separator), WriteFixed(row.litres, style.decimals, style.separator),
          WriteFixed(row.percent, style.decimals, style.separator)};
}

std::size_t FractionLength(std::string_view cell)
{
  // The separator itself is counted: "7334,2" gives 2, "100" gives 0.
  const std::size_t separator = cell.find_first_of(",.");
  return separator == std::string_view::npos ? 0 : cell.size() - separator;
}

std::string ChartAsText(const DipChart& chart, const ChartHeading& heading, const ChartStyle& style)
{
  std::vector<RowCells> cells;
  cells.reserve(chart.rows.size());
  // Per column: the widest part before the separator and the widest after
  // it, so that numbers stand right-aligned with their separators in line.
  std::array<std::size_t, 3> whole{}, fraction{};
  for (const ChartRow& row : chart.rows) {
    // The cells are kept, because the widths are known only after the last row and each row is
    // needed again for writing.
    cells.push_back(ChartCells(row, style));
    for (std::size_t column = 0; column < 3; ++column) {
      const std::size_t after = FractionLength(cells.back()[column]);
      whole[column] = std::max(whole[column], cells.back()[column].size() - after);
      fraction[column] = std::max(fraction[column], after);
    }
  }
  std::array<std::size_t, 3> widths{};
  // With the heights "100" and "2,5" the widest parts are 3 and 2, together 5; the heading's 9
  // columns are wider and decide.
  for (std::size_t column = 0; column < 3; ++column)
    widths[column] = std::max(whole[column] + fraction[column], DisplayWidth(ColumnHeadings[column]));

  std::string out = "Peiltabelle: " + HeadingLine(heading) + "\n\n";
  // The 5 are two gaps of two blanks and the line break; the extra line is the one with the
  // headings.
  out.reserve(out.size() + (cells.size() + 1) * (widths[0] + widths[1] + widths[2] + 5));
  for (std::size_t column = 0; column < 3; ++column) {
    if (column > 0)
      out.append("  ");
    out.append(widths[column] - DisplayWidth(ColumnHeadings[column]), ' ').append(ColumnHeadings[column]);
  }
  out.push_back('\n');
  for (const RowCells& line : cells) {
    for (std::size_t column = 0; column < 3; ++column) {
      const std::string& cell = line[column];
      const std::size_t after = FractionLength(cell);
      if (column > 0)
        out.append("  ");
      // In a column 9 wide with a fraction of 2, "2,5" gets 6 blanks before it and none after,
      // "100" gets 4 before and 2 after, so both whole parts end at the same place.
      out.append(widths[column] - fraction[column] - (cell.size() - after), ' ').append(cell);
      out.append(fraction[column] - after, ' ');
    }
    // No blanks at the end of a line.
    out.erase(out.find_last_not_of(' ') + 1);
    out.push_back('\n');
  }
  return out;
}

std::string ChartAsCsv(const DipChart& chart, Separator separator)
{
  std::string out = CsvTextCell(ColumnHeadings[0]) + ";" + CsvTextCell(ColumnHeadings[1]) + ";" +
                    CsvTextCell(ColumnHeadings[2]) + "\n";
  // The 40 bytes a row are only an estimate; longer rows make the string grow.
  out.reserve(out.size() + chart.rows.size() * 40);
  for (const ChartRow& row : chart.rows) {
    // Semicolons keep the columns apart even when the numbers have decimal commas, and Fields in
    // the maker's chart reader looks for them first. That reader takes height and litres and
    // ignores the percent.
    out.append(WriteRoundTrip(row.height, separator)).append(";");
    out.append(WriteRoundTrip(row.litres, separator)).append(";");
    out.append(WriteRoundTrip(row.percent, separator)).push_back('\n');
  }
  return out;
}

} // namespace pegulon::chart
