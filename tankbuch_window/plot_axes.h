// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Where the plot's axes have their marks and what they say: times at the
// first of a month, a quarter or a year ("Jan 2027", "Apr 2027"), litres at
// round numbers grouped as the window writes them ("8 000 l"). Pure
// arithmetic on the range, so that it is tested without a chart.

namespace pegulon {

struct AxisMark {
  double value = 0.0; // seconds since 1970 for the time axis, litres for the other
  QString label;
};

// The stretch of time the plot shows, chosen by the owner and remembered.
enum class PlotSpan { LastYear, Season, Everything };

struct TimeRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

// The range a span shows: the year up to now, the heating season (1 July to
// 1 July, local time) that holds now, or everything from the first entry to
// the forecast's end.
TimeRange SpanRange(PlotSpan span, TimeRange everything, std::int64_t now);

// Marks inside the range at local midnight, at most `most` of them: every
// day or second day for a few days, the 1st and 15th for a few weeks, then
// the first of every month, quarter, year, second, fifth or tenth year.
std::vector<AxisMark> TimeMarks(TimeRange range, int most);

// Litres from 0 to at least top in at least two and at most `most`
// intervals of 1, 2 or 5 times a power of ten; the last mark is the axis' top.
std::vector<AxisMark> LitreMarks(double top, int most);

} // namespace pegulon
