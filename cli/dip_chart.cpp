// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/dip_chart.h"

#include "calc/cylinder_content.h"
#include "calc/full_content.h"
#include "calc/number_text.h"

#include <string>

namespace pegulon::cli {

namespace {

// A row stands for the height its text shows, so that typing that text into
// the window gives the same litres: 3 × 0,1 is 0.30000000000000004 but is
// shown, and computed, as 0,3.
double AsShown(double height) { return NumberFromText(NumberToText(height)).value_or(height); }

} // namespace

DipChart MakeDipChart(double D, double L, double step)
{
  DipChart chart;
  const double fullHeight = AsShown(D * 100.0);
  const double steps = fullHeight / step;
  if (!(steps < MaxChartRows)) { // also when the quotient overflows
    chart.problem = ChartProblem::TooManyRows;
    return chart;
  }
  chart.rows.reserve(static_cast<std::size_t>(steps) + 2);
  // Each height from its index, not by adding steps up, which would drift.
  for (long index = 0;; ++index) {
    const double height = AsShown(static_cast<double>(index) * step);
    if (height >= fullHeight)
      break;
    const ContentResult result = CylinderContent(height, D, L);
    if (result.kind == ContentKind::Full || result.kind == ContentKind::Overfull)
      break; // a height that the millimetres already round to the diameter
    if (result.kind == ContentKind::CannotCompute) {
      chart.problem = ChartProblem::CannotCompute;
      chart.failedHeight = height;
      return chart;
    }
    chart.rows.push_back({.height = height, .litres = result.litres, .percent = result.percent});
  }
  const std::optional<double> full = FullContent(D, L);
  if (!full) {
    chart.problem = ChartProblem::CannotCompute;
    chart.failedHeight = fullHeight;
    return chart;
  }
  chart.rows.push_back({.height = fullHeight, .litres = *full, .percent = 100.0});
  return chart;
}

} // namespace pegulon::cli
