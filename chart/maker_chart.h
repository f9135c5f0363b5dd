// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart/content_source.h"

#include <string>
#include <string_view>
#include <vector>

// The dip chart the tank's maker measured, in place of the geometry: pairs
// of height and litres, read from a CSV file, between which the content
// runs in straight lines.

namespace pegulon::chart {

struct MakerRow {
  double height = 0.0; // cm
  double litres = 0.0;
};

struct MakerChart {
  std::vector<MakerRow> rows; // at least two, heights rising, litres never falling
};

struct MakerChartRead {
  std::optional<MakerChart> chart;
  std::string error; // German, naming the line: "Zeile 4: die Höhe steigt nicht"
};

// Lines of "height;litres" or "height,litres" (more columns are ignored),
// with the decimal comma or the decimal point, blanks around the numbers, a
// heading line first if wanted, empty lines anywhere.
MakerChartRead ReadMakerChart(std::string_view text);

// Whether rows kept elsewhere (the Tankbuch) are a chart ReadMakerChart
// would have given: at least two, finite, not negative, heights rising,
// litres never falling, some litres in the full tank.
bool IsMakerChart(const MakerChart& chart);

// count linked tanks, each with this chart: count times its litres, at the
// percent of one.
ContentSource MakerSource(const MakerChart& chart, int count = 1);

enum class MakerHeightKind { Found, MoreThanFull, BelowChart };

struct MakerHeight {
  MakerHeightKind kind = MakerHeightKind::Found;
  double height = 0.0; // Found
  double litres = 0.0; // the chart's full litres, or its lowest ones
};

// The inverse: the lowest height at which count linked tanks with this
// chart hold `litres` together; the litres reported are all of theirs.
MakerHeight MakerHeightFor(const MakerChart& chart, double litres, int count = 1);

} // namespace pegulon::chart
