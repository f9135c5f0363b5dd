// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart/chart_text.h"
#include "chart/dip_chart.h"
#include "files/safe_write.h"

#include <optional>
#include <string>

namespace pegulon::chart {

// The chart's pages as the bytes of a PDF document, drawn in memory so that
// nothing is written unless the whole document is there; nothing if the
// pages cannot be drawn. Needs an application object.
std::optional<std::string> ChartPdfDocument(const DipChart& chart, const ChartHeading& heading,
                                            const ChartStyle& style);

// The chart's pages as a PDF file, written whole or not at all; "-" is
// standard output, a device or FIFO is written into. Works without a
// display: without an application object it starts the toolkit offscreen.
WriteOutcome WriteChartPdf(const DipChart& chart, const ChartHeading& heading, const ChartStyle& style,
                           const std::string& file);

} // namespace pegulon::chart
