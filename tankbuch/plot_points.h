// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/derived_entries.h"

#include <cstdint>
#include <vector>

// The content over time, thinned for drawing only: a plot a few hundred
// pixels wide needs no 100 000 points, but it must still show every low and
// every delivery's jump. The numbers themselves always use every reading.

namespace pegulon {

struct PlotPoint {
  std::int64_t timeUtc = 0;
  double litres = 0.0;
};

// Every reading with a known content when there are at most 2 × stretches of
// them; else the lowest and the highest of each of that many equal stretches
// of time, and the first and last reading, in time order. Each delivery
// after the first reading is a step: the model's content just before it,
// and that plus the litres (up to the full tank).
std::vector<PlotPoint> PlotPoints(const TankLog& log, const DerivedLog& derived, std::size_t stretches);

// The model's content from the newest known content to the reserve, at
// steps + 1 evenly spaced times; empty where the forecast has no date.
std::vector<PlotPoint> ForecastCurve(const DerivedLog& derived, std::size_t steps);

} // namespace pegulon
