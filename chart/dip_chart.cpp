// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/dip_chart.h"

#include <algorithm>
#include <cmath>

namespace pegulon::chart {

DipChart MakeDipChart(const ContentSource& source, double step)
{
  DipChart chart;
  const double firstIndex = std::ceil(source.firstHeight / step);
  const double steps = source.fullHeight / step - firstIndex;
  if (!(steps < MaxChartRows)) { // also when the quotient overflows
    chart.problem = ChartProblem::TooManyRows;
    return chart;
  }
  chart.rows.reserve(static_cast<std::size_t>(std::max(0.0, steps)) + 2);
  // Each height from its index, not by adding steps up, which would drift.
  for (long index = static_cast<long>(firstIndex);; ++index) {
    const double height = AsShown(static_cast<double>(index) * step);
    if (height >= source.fullHeight)
      break;
    const ContentResult result = source.content(height);
    if (result.kind == ContentKind::Full || result.kind == ContentKind::Overfull)
      break; // a height that the millimetres already round to the diameter
    if (result.kind == ContentKind::CannotCompute) {
      chart.problem = ChartProblem::CannotCompute;
      chart.failedHeight = height;
      return chart;
    }
    chart.rows.push_back({.height = height, .litres = result.litres, .percent = result.percent});
  }
  if (!source.fullLitres) {
    chart.problem = ChartProblem::CannotCompute;
    chart.failedHeight = source.fullHeight;
    return chart;
  }
  chart.rows.push_back({.height = source.fullHeight, .litres = *source.fullLitres, .percent = 100.0});
  return chart;
}

DipChart MakeDipChart(const TankShape& tank, double step) { return MakeDipChart(GeometrySource(tank), step); }

} // namespace pegulon::chart
