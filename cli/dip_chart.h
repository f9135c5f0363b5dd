// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

// The dip chart: the content for every fill height from 0 to the diameter
// in equal steps, the full tank last.

namespace pegulon::cli {

struct ChartRow {
  double height = 0.0; // cm, exactly the value its text stands for
  double litres = 0.0;
  double percent = 0.0;
};

enum class ChartProblem { None, TooManyRows, CannotCompute };

struct DipChart {
  ChartProblem problem = ChartProblem::None;
  std::vector<ChartRow> rows;
  double failedHeight = 0.0; // the height that could not be computed
};

// More rows than any sheet of paper or spreadsheet wants.
constexpr double MaxChartRows = 100000;

// D and L in metres, step in centimetres, all three positive.
DipChart MakeDipChart(double D, double L, double step);

} // namespace pegulon::cli
