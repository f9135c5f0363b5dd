// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calc/tank_shape.h"
#include "chart/dip_chart.h"
#include "chart/number_style.h"

#include <array>
#include <string>
#include <string_view>

// The dip chart as text: aligned columns for reading and printing, or CSV
// for spreadsheets (semicolons, as German ones expect with decimal commas).
// The text, the PDF and the window show the same cells.

namespace pegulon::chart {

// What the chart is of, for its title.
struct ChartHeading {
  std::string tank; // "Tankdurchmesser D = 2 m, Tanklänge L = 6,25 m"
  std::string ends; // "Klöpperböden DIN 28011"; empty for a maker's chart
};

struct ChartStyle {
  Separator separator = Separator::Comma;
  int decimals = 1; // of litres and percent on screen and paper; the CSV keeps every digit
};

inline constexpr int MaxDecimals = 10;

ChartHeading DescribeTank(const TankShape& tank, Separator separator);
ChartHeading DescribeMakerChart(std::string_view file, int count = 1);

// "Tankdurchmesser D = 2 m, Tanklänge L = 6,25 m, Flache Böden"
std::string HeadingLine(const ChartHeading& heading);

inline constexpr std::array<const char*, 3> ColumnHeadings = {"Höhe [cm]", "Inhalt [l]", "Füllung [%]"};

// One row's cells: the height as the window writes it, litres and percent
// rounded to the style's decimals.
using RowCells = std::array<std::string, 3>;
RowCells ChartCells(const ChartRow& row, const ChartStyle& style);

// Where the decimal separator stands in a cell, from its end: 0 for a
// whole number. Columns line up these separators.
std::size_t FractionLength(std::string_view cell);

std::string ChartAsText(const DipChart& chart, const ChartHeading& heading, const ChartStyle& style);
// Every digit of each double, never the exponent form; --tabelle reads it back.
std::string ChartAsCsv(const DipChart& chart, Separator separator);

} // namespace pegulon::chart
