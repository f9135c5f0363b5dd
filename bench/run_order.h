// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <random>
#include <vector>

namespace pegulon::bench {

// The order in which a run starts the programs compared, another for each
// run: a program is slowed by the one before it, and in a fixed order one
// would always pay for the same neighbour. A fixed seed gives the same
// orders in every run of the benchmark.
class RunOrder {
public:
  explicit RunOrder(std::size_t programs) : order_(programs) { std::iota(order_.begin(), order_.end(), 0); }

  const std::vector<std::size_t>& Next()
  {
    std::shuffle(order_.begin(), order_.end(), shuffler_);
    return order_;
  }

private:
  std::vector<std::size_t> order_;
  std::mt19937 shuffler_{20261222};
};

} // namespace pegulon::bench
