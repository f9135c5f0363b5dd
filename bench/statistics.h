// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <vector>

namespace pegulon::bench {

// The middle of the samples: one slow run caused by the machine moves it
// less than it moves the mean.
inline double Median(std::vector<double> samples)
{
  if (samples.empty())
    return 0.0;
  std::sort(samples.begin(), samples.end());
  const auto middle = samples.size() / 2;
  if (samples.size() % 2 == 1)
    return samples[middle];
  return (samples[middle - 1] + samples[middle]) / 2.0;
}

} // namespace pegulon::bench
