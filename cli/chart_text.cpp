// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/chart_text.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pegulon::cli {

namespace {

// Columns on a terminal: UTF-8 continuation bytes take none.
std::size_t DisplayWidth(std::string_view text)
{
  // Continuation bytes have the bits 10 in front, which the mask 0xC0 turns into 0x80. "Höhe [cm]"
  // has 10 bytes but counts as 9 columns.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void AppendRightAligned(std::string& out, std::string_view text, std::size_t width)
{
  const std::size_t shown = DisplayWidth(text);
  // A text wider than the column goes out uncut, and the subtraction cannot wrap around.
  if (shown < width)
    out.append(width - shown, ' ');
  out.append(text);
}

using RowTexts = std::array<std::string, 3>;

// The table and the CSV both take their cells from here, so they show the same numbers.
RowTexts TextsOf(const ChartRow& row, Separator separator)
{
  return {WriteNumber(row.height, separator), WriteNumber(row.litres, separator), WriteNumber(row.percent, separator)};
}

} // namespace

std::string TankDescription(const ChartTitle& title)
{
  return "Tankdurchmesser D = " + WriteNumber(title.diameter, title.separator) +
         " m, Tanklänge L = " + WriteNumber(title.length, title.separator) + " m";
}

std::string ChartAsText(const DipChart& chart, const ChartTitle& title)
{
  // The texts are kept because the widths are known only after the last row, while the first line
  // already needs them.
  std::vector<RowTexts> texts;
  texts.reserve(chart.rows.size());
  const RowTexts headings = {HeightHeading, LitresHeading, PercentHeading};
  std::array<std::size_t, 3> widths{};
  for (std::size_t column = 0; column < 3; ++column)
    widths[column] = DisplayWidth(headings[column]);
  for (const ChartRow& row : chart.rows) {
    texts.push_back(TextsOf(row, title.separator));
    // Bytes suffice here: they are never fewer than the columns shown, so a cell cannot outgrow
    // its width.
    for (std::size_t column = 0; column < 3; ++column)
      widths[column] = std::max(widths[column], texts.back()[column].size());
  }

  std::string out = "Peiltabelle: " + TankDescription(title) + "\n\n";
  // The 5 are two gaps of two spaces and the line break; the extra line is the headings.
  out.reserve(out.size() + (texts.size() + 1) * (widths[0] + widths[1] + widths[2] + 5));
  const auto appendLine = [&](const RowTexts& line) {
    for (std::size_t column = 0; column < 3; ++column) {
      if (column > 0)
        out.append("  ");
      AppendRightAligned(out, line[column], widths[column]);
    }
    out.push_back('\n');
  };
  appendLine(headings);
  for (const RowTexts& line : texts)
    appendLine(line);
  return out;
}

std::string ChartAsCsv(const DipChart& chart, Separator separator)
{
  std::string out = std::string(HeightHeading) + ";" + LitresHeading + ";" + PercentHeading + "\n";
  // 40 bytes a row is only an estimate to save reallocations; longer rows still fit.
  out.reserve(out.size() + chart.rows.size() * 40);
  for (const ChartRow& row : chart.rows) {
    const RowTexts line = TextsOf(row, separator);
    out.append(line[0]).append(";").append(line[1]).append(";").append(line[2]).push_back('\n');
  }
  return out;
}

} // namespace pegulon::cli
