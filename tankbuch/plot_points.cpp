// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/plot_points.h"

#include <algorithm>
#include <iterator>

namespace pegulon {

namespace {

// Builds the points of a plot of the content over time, thinned to the lows and highs of equal
// stretches of time, and the curve of the forecast. PlotPoints thins the known contents in one go
// and merges in two points for each delivery the model has a content for. PlotThinner does the
// thinning point by point and relies on points added in time order; its result can go into the
// second PlotPoints. Both number the stretches by the same formula.
std::vector<PlotPoint> KnownContents(const TankLog& log, const DerivedLog& derived)
{
  std::vector<PlotPoint> known;
  known.reserve(derived.readings.size());
  // The index pairs derived.readings with log.readings, so derived must come from this very log.
  for (std::size_t i = 0; i < derived.readings.size(); ++i)
    if (derived.readings[i].litres)
      known.push_back(PlotPoint{.timeUtc = log.readings[i].reading.timeUtc, .litres = *derived.readings[i].litres});
  return known;
}

std::vector<PlotPoint> Thinned(std::vector<PlotPoint> known, std::size_t stretches)
{
  // Past this check there are at least three points, so front, back and something between them
  // exist.
  if (stretches == 0 || known.size() <= 2 * stretches)
    return known;

  const std::int64_t first = known.front().timeUtc;
  // The added 1 keeps the last time inside the last stretch and the divisor above zero. With times
  // 0 to 99 and 10 stretches, 99 / 100 * 10 gives stretch 9; without it 99 / 99 * 10 would open an
  // eleventh.
  const double span = static_cast<double>(known.back().timeUtc - first) + 1.0;
  std::vector<PlotPoint> points;
  points.reserve(2 * stretches + 2);
  points.push_back(known.front());
  std::size_t i = 1;
  const std::size_t last = known.size() - 1;
  while (i < last) {
    const auto stretch =
        static_cast<std::size_t>(static_cast<double>(known[i].timeUtc - first) / span * static_cast<double>(stretches));
    // Indices are kept, not values, so that the two points can be put back in time order. Strict
    // comparisons below keep the earliest of equal contents.
    std::size_t low = i, high = i;
    std::size_t j = i;
    // The test repeats the expression for stretch exactly, so it holds for j == i and the outer
    // loop moves on by at least one point. Stretches without points are simply passed over.
    for (; j < last && static_cast<std::size_t>(static_cast<double>(known[j].timeUtc - first) / span *
                                                static_cast<double>(stretches)) == stretch;
         ++j) {
      if (known[j].litres < known[low].litres)
        low = j;
      if (known[j].litres > known[high].litres)
        high = j;
    }
    points.push_back(known[std::min(low, high)]);
    // A level stretch, or one with a single point, has the same index for both and gives one
    // point.
    if (low != high)
      points.push_back(known[std::max(low, high)]);
    i = j;
  }
  points.push_back(known.back());
  return points;
}

} // namespace

std::vector<PlotPoint> PlotPoints(const TankLog& log, const DerivedLog& derived, std::size_t stretches)
{
  return PlotPoints(KnownContents(log, derived), log.deliveries, derived, stretches);
}

std::vector<PlotPoint> PlotPoints(const std::vector<PlotPoint>& known, const std::vector<DeliveryEntry>& deliveries,
                                  const DerivedLog& derived, std::size_t stretches)
{
  std::vector<PlotPoint> points = Thinned(known, stretches);
  std::vector<PlotPoint> steps;
  for (const DeliveryEntry& entry : deliveries) {
    const std::int64_t time = entry.delivery.timeUtc;
    // Without a content from the model there is no height to start the step from, so such a
    // delivery is not drawn.
    const std::optional<double> before = derived.model.LitresJustBefore(time);
    if (!before)
      continue;
    // With 1000 l before, 3000 l delivered and a full tank of 3500 l the step ends at 3500. Where
    // the full content is unknown, both sides of the min are the same sum and nothing is capped.
    const double after =
        std::min(*before + entry.delivery.litres, derived.fullLitres.value_or(*before + entry.delivery.litres));
    steps.push_back(PlotPoint{.timeUtc = time, .litres = *before});
    steps.push_back(PlotPoint{.timeUtc = time, .litres = after});
  }
  if (steps.empty())
    return points;
  // A reading at a delivery's time came after it: the step goes first.
  std::vector<PlotPoint> merged;
  merged.reserve(points.size() + steps.size());
  // std::merge takes equal elements from the first range first, which puts the steps ahead and
  // keeps each before/after pair in order. Both ranges must be sorted, so the deliveries have to
  // come in time order.
  std::merge(steps.begin(), steps.end(), points.begin(), points.end(), std::back_inserter(merged),
             [](const PlotPoint& a, const PlotPoint& b) { return a.timeUtc < b.timeUtc; });
  return merged;
}

std::vector<PlotPoint> ForecastCurve(const DerivedLog& derived, std::size_t steps)
{
  const Forecast& forecast = derived.forecast;
  if (forecast.kind != ForecastKind::Reaches && forecast.kind != ForecastKind::ReserveReached)
    return {};
  const std::int64_t from = forecast.start.time;
  // A reserve time before the start would run the curve backwards; the points then all fall on the
  // start.
  const std::int64_t to = std::max(forecast.reserveTime, from);
  // At least one step, as the loop divides by steps.
  steps = std::max<std::size_t>(steps, 1);
  std::vector<PlotPoint> curve;
  curve.reserve(steps + 1);
  for (std::size_t i = 0; i <= steps; ++i) {
    // The last point takes the end itself, free of rounding. From 0 to 100 in 4 steps the times
    // are 0, 25, 50, 75 and 100.
    const std::int64_t time =
        i == steps ? to
                   : from + static_cast<std::int64_t>(static_cast<double>(to - from) * static_cast<double>(i) /
                                                      static_cast<double>(steps));
    curve.push_back(PlotPoint{.timeUtc = time, .litres = derived.model.LitresAfter(forecast.start, time)});
  }
  return curve;
}

PlotThinner::PlotThinner(std::int64_t first, std::int64_t last, std::size_t stretches)
    : first_(first), last_(last), span_(static_cast<double>(last - first) + 1.0), stretches_(stretches)
{
}

// The same stretch as PlotPoints finds for the time.
std::size_t PlotThinner::StretchOf(std::int64_t time) const
{
  // The time must not lie before first_: a negative quotient has no valid conversion to
  // std::size_t.
  return static_cast<std::size_t>(static_cast<double>(time - first_) / span_ * static_cast<double>(stretches_));
}

void PlotThinner::Close()
{
  // Add sets low_ and high_ together, so testing one is enough. Resetting them marks that no
  // stretch is open.
  if (!low_)
    return;
  const bool lowFirst = low_->timeUtc <= high_->timeUtc;
  kept_.push_back(lowFirst ? *low_ : *high_);
  if (low_->timeUtc != high_->timeUtc)
    kept_.push_back(lowFirst ? *high_ : *low_);
  low_.reset();
  high_.reset();
}

void PlotThinner::Add(const PlotPoint& point)
{
  // Up to 2 × stretches + 1 points are also kept whole; with 2 stretches the sixth point drops
  // them. kept_ is filled from the start, so nothing is lost then.
  if (count_++ <= 2 * stretches_)
    all_.push_back(point);
  else
    all_.clear();
  if (count_ == 1) {
    kept_.push_back(point);
    return;
  }
  // The point before is now known not to be the last: it joins its stretch.
  if (latest_ && count_ > 2) {
    // A time after last_ gets a number above those of the regular stretches, and a new one each
    // time as count_ grows. Each such point thus forms a stretch of its own and is kept.
    const std::size_t stretch = latest_->timeUtc > last_ ? stretches_ + count_ : StretchOf(latest_->timeUtc);
    if (low_ && stretch != stretch_)
      Close();
    stretch_ = stretch;
    if (!low_ || latest_->litres < low_->litres)
      low_ = latest_;
    if (!high_ || latest_->litres > high_->litres)
      high_ = latest_;
  }
  latest_ = point;
}

std::vector<PlotPoint> PlotThinner::Points() const
{
  if (count_ <= 2 * stretches_ + 1 && !all_.empty())
    return all_;
  // The open stretch is written to a copy, so that Add can go on after this call.
  std::vector<PlotPoint> points = kept_;
  if (low_) {
    const bool lowFirst = low_->timeUtc <= high_->timeUtc;
    points.push_back(lowFirst ? *low_ : *high_);
    if (low_->timeUtc != high_->timeUtc)
      points.push_back(lowFirst ? *high_ : *low_);
  }
  // The newest point has not joined a stretch yet, so it is still to be added, and it comes last.
  if (latest_)
    points.push_back(*latest_);
  return points;
}

} // namespace pegulon
