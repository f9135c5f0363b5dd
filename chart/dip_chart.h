// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart/content_source.h"

#include <vector>

// The dip chart: the content for every fill height in equal steps, from the
// empty tank (or the lowest height the maker's chart knows) to the full
// tank, which is always the last row.

namespace pegulon::chart {

struct ChartRow {
  double height = 0.0; // cm, exactly the value its text stands for
  double litres = 0.0;
  double percent = 0.0;
};

enum class ChartProblem { None, TooManyRows, CannotCompute };

struct DipChart {
  ChartProblem problem = ChartProblem::None;
  std::vector<ChartRow> rows;
  double failedHeight = 0.0; // CannotCompute: the height without a content
};

// More rows than any sheet of paper or spreadsheet wants.
constexpr double MaxChartRows = 100000;

// step in centimetres, more than 0.
DipChart MakeDipChart(const ContentSource& source, double step);
DipChart MakeDipChart(const TankShape& tank, double step);

} // namespace pegulon::chart
