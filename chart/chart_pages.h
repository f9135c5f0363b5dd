// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart/chart_text.h"
#include "chart/dip_chart.h"

class QPagedPaintDevice;

// The dip chart on A4 pages to hang beside the tank: the title, the tank,
// as many columns of rows on a page as fit, page numbers. The PDF writer and
// a printer get the same pages.

namespace pegulon::chart {

// Sets the device to A4 portrait with the chart's margins and paints every
// page. False if the device cannot be painted on.
bool PaintChartPages(QPagedPaintDevice& device, const DipChart& chart, const ChartHeading& heading,
                     const ChartStyle& style);

} // namespace pegulon::chart
