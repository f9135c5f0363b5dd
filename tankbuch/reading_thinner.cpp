// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/reading_thinner.h"

#include <algorithm>
#include <cmath>

namespace pegulon {

// Thins a stream of readings to the first one and then one median per period. Add counts each
// reading in a bin of its value; the first reading at or past the period's end makes Flush hand
// out the median before it is counted itself. Due does the same by the clock alone, and both then
// move the end along the grid. Each median passes through Kept, which settles its time against the
// one kept before.
std::optional<ThinnedReading> ReadingThinner::Add(std::int64_t timeUtc, double value)
{
  // periodEnd_ stays unset here, so Due gives nothing either, and the divisions by period_ are not
  // reached.
  if (period_ <= 0)
    return std::nullopt;
  if (!periodEnd_) {
    periodEnd_ = timeUtc + period_;
    lastKept_ = timeUtc;
    return ThinnedReading{.timeUtc = timeUtc, .value = value, .count = 1};
  }
  std::optional<ThinnedReading> due;
  // A reading exactly at the end belongs to the next period. With a period of 600, an end of 1600
  // and a reading at 2900, the end moves by 600 * (1300 / 600 + 1) = 1800 to 3400.
  if (timeUtc >= *periodEnd_) {
    due = Flush();
    // Periods stay on the first reading's grid; empty ones store nothing.
    *periodEnd_ += period_ * ((timeUtc - *periodEnd_) / period_ + 1);
  }
  // The clamp keeps the quotient within what llround can return. A value of 123.456 falls into bin
  // 12346.
  const double bins = std::clamp(value / BinCm, -1e15, 1e15); // a checked reading is far inside
  Bin& bin = pending_[std::llround(bins)];
  if (bin.count == 0)
    bin.first = value;
  ++bin.count;
  // A late reading with an earlier time does not move the period's time back; the first one of a
  // period replaces the old period's time.
  pendingLast_ = pendingCount_ == 0 ? timeUtc : std::max(pendingLast_, timeUtc);
  ++pendingCount_;
  return due;
}

std::optional<ThinnedReading> ReadingThinner::Due(std::int64_t nowUtc)
{
  // With nothing pending the end stays where it is; the next Add moves it.
  if (!periodEnd_ || pending_.empty() || nowUtc < *periodEnd_)
    return std::nullopt;
  const std::optional<ThinnedReading> due = Flush();
  *periodEnd_ += period_ * ((nowUtc - *periodEnd_) / period_ + 1);
  return due;
}

std::optional<ThinnedReading> ReadingThinner::Flush()
{
  if (pending_.empty())
    return std::nullopt;
  // The values at the middle place (and the one before it for an even count).
  const std::size_t count = pendingCount_;
  // Places count from 0: 5 readings give place 2 twice, 4 readings give places 1 and 2.
  const std::size_t upper = count / 2;
  const std::size_t lower = count % 2 == 0 ? upper - 1 : upper;
  std::optional<double> low;
  std::optional<double> high;
  std::size_t seen = 0;
  // The map runs by rising value, so seen passes the lower place no later than the upper one. Both
  // are set when the loop ends, as seen reaches count.
  for (const auto& [key, bin] : pending_) {
    seen += bin.count;
    if (!low && seen > lower)
      low = bin.first;
    if (seen > upper) {
      high = bin.first;
      break;
    }
  }
  const double median = (*low + *high) / 2.0;
  pending_.clear();
  pendingCount_ = 0;
  return Kept({.timeUtc = pendingLast_, .value = count % 2 == 0 ? median : *high, .count = count});
}

ThinnedReading ReadingThinner::Kept(ThinnedReading reading)
{
  // A median at 1000 after a reading kept at 1000 is moved to 1001. Storing the moved time makes
  // the next one compare with it.
  if (medianTime_ == MedianTime::SecondLater && reading.timeUtc <= lastKept_)
    reading.timeUtc = lastKept_ + 1;
  lastKept_ = reading.timeUtc;
  return reading;
}

std::optional<std::int64_t> ReadingThinner::PendingEnd() const
{
  if (pending_.empty())
    return std::nullopt;
  return periodEnd_;
}

} // namespace pegulon
