// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/reading_thinner.h"

#include <algorithm>

namespace pegulon {

std::optional<ThinnedReading> ReadingThinner::Add(std::int64_t timeUtc, double value)
{
  if (period_ <= 0)
    return std::nullopt;
  if (!periodEnd_) {
    periodEnd_ = timeUtc + period_;
    lastKept_ = timeUtc;
    return ThinnedReading{.timeUtc = timeUtc, .value = value, .count = 1};
  }
  std::optional<ThinnedReading> due;
  if (timeUtc >= *periodEnd_ || pending_.size() >= MostPending) {
    due = Flush();
    // Periods stay on the first reading's grid; empty ones store nothing.
    if (timeUtc >= *periodEnd_)
      *periodEnd_ += period_ * ((timeUtc - *periodEnd_) / period_ + 1);
  }
  pending_.emplace_back(timeUtc, value);
  return due;
}

std::optional<ThinnedReading> ReadingThinner::Due(std::int64_t nowUtc)
{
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
  std::vector<double> values;
  values.reserve(pending_.size());
  std::int64_t last = pending_.front().first;
  for (const auto& [time, value] : pending_) {
    values.push_back(value);
    last = std::max(last, time);
  }
  const std::size_t count = values.size();
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(count / 2);
  std::nth_element(values.begin(), middle, values.end());
  double median = *middle;
  if (count % 2 == 0)
    median = (*std::max_element(values.begin(), middle) + median) / 2.0;
  pending_.clear();
  return Kept({.timeUtc = last, .value = median, .count = count});
}

ThinnedReading ReadingThinner::Kept(ThinnedReading reading)
{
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
