// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/derived_entries.h"

#include <cstdint>
#include <optional>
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
// The same from the known contents alone (in time order, already thinned
// more finely, or not), the log's deliveries and its model.
std::vector<PlotPoint> PlotPoints(const std::vector<PlotPoint>& known, const std::vector<DeliveryEntry>& deliveries,
                                  const DerivedLog& derived, std::size_t stretches);

// The known contents thinned as they come, for a log read a page at a time:
// the lowest and highest of each of that many equal stretches between the
// times of the first and the last reading, as PlotPoints keeps them. A
// content after the last time is kept as it is (a reading added since).
class PlotThinner {
public:
  PlotThinner(std::int64_t first, std::int64_t last, std::size_t stretches);
  void Add(const PlotPoint& point);
  // What was kept so far, in time order.
  std::vector<PlotPoint> Points() const;

private:
  std::size_t StretchOf(std::int64_t time) const;
  void Close();

  std::int64_t first_ = 0, last_ = 0;
  double span_ = 1.0;
  std::size_t stretches_ = 0;
  std::vector<PlotPoint> all_; // while there are at most 2 x stretches + 1
  std::size_t count_ = 0;
  std::vector<PlotPoint> kept_; // the first, and the lows and highs of the stretches closed
  std::optional<PlotPoint> low_, high_, latest_;
  std::size_t stretch_ = 0;
};

// The model's content from the newest known content to the reserve, at
// steps + 1 evenly spaced times; empty where the forecast has no date.
std::vector<PlotPoint> ForecastCurve(const DerivedLog& derived, std::size_t steps);

} // namespace pegulon
