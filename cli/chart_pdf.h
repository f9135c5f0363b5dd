// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/chart_text.h"
#include "cli/dip_chart.h"

#include <string>

namespace pegulon::cli {

// Writes the dip chart as an A4 PDF to hang beside the tank: the title, the
// tank's measures, as many columns of rows on a page as fit, page numbers.
// The file appears whole or not at all; false if it cannot be written.
// Draws without any display: the toolkit runs on its offscreen platform.
bool WriteChartPdf(const DipChart& chart, const ChartTitle& title, const std::string& file);

} // namespace pegulon::cli
