// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart/chart_text.h"
#include "chart/dip_chart.h"

#include <optional>
#include <vector>

class QPagedPaintDevice;

// The dip chart on A4 pages to hang beside the tank: the title, the tank,
// as many columns of rows on a page as fit, page numbers. The PDF writer and
// a printer get the same pages. The digits are as large as they can be
// without costing a page, 7 pt at the least, so that the chart of a tank up
// to 2 m at 1 cm steps is one sheet; a longer chart shares its rows evenly
// over its pages, and no last page holds a handful.

namespace pegulon::chart {

struct ChartPagePlan {
  double bodyPoints = 0.0; // size of the digits
  int pageCount = 0;
  int rowsPerColumn = 0; // at most, on every page
  std::vector<int> rowsOnPage;
};

// Sets the device to A4 portrait with the chart's margins and paints every
// page. False if the device cannot be painted on.
bool PaintChartPages(QPagedPaintDevice& device, const DipChart& chart, const ChartHeading& heading,
                     const ChartStyle& style);

// How PaintChartPages lays the chart out on this device.
std::optional<ChartPagePlan> PlanChartPages(QPagedPaintDevice& device, const DipChart& chart, const ChartStyle& style);

} // namespace pegulon::chart
