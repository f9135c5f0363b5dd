// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one content with dished ends against one with flat ends,
// measured in the same run: each shape computes the 3 001 fill heights of a
// dip chart of a tank of Ø 1,6 m in 0,53 mm steps, over and over, and the
// median time of one content is compared with the flat tank's.

#include "calc/tank_shape.h"
#include "statistics.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using pegulon::bench::Median;

namespace {

volatile double sink;

// Nanoseconds for one content, over one sweep of the chart's heights.
double Sweep(const pegulon::TankShape& tank)
{
  constexpr int rows = 3001;
  const auto start = std::chrono::steady_clock::now();
  double sum = 0.0;
  for (int row = 0; row < rows; ++row)
    sum += pegulon::TankContent(tank.diameter * 100.0 * row / (rows - 1), tank).litres;
  sink = sum;
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / rows;
}

} // namespace

int main(int argc, char** argv)
{
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  struct Shape {
    const char* name;
    pegulon::TankEnds ends;
  };
  const Shape shapes[] = {{"flach", pegulon::FlatEnds},          {"kloepper", pegulon::KloepperEnds},
                          {"korbbogen", pegulon::KorbbogenEnds}, {"halbkugel", pegulon::HemisphericalEnds},
                          {"ellipse", pegulon::EllipsoidalEnds}, {"1:0,06", *pegulon::EndsFromName("1:0,06").ends}};
  std::vector<std::vector<double>> samples(std::size(shapes));
  // Interleaved, so that a busy moment of the machine hits every shape alike.
  for (int round = 0; round < rounds; ++round)
    for (std::size_t shape = 0; shape < std::size(shapes); ++shape)
      samples[shape].push_back(Sweep({.diameter = 1.6, .length = 3.75, .ends = shapes[shape].ends}));

  const double flat = Median(samples[0]);
  std::printf("One content, Ø 1,6 m × 3,75 m, 3001 heights, median of %d rounds (limit: 20 × flat)\n", rounds);
  std::printf("%-10s %10s %8s\n", "Böden", "ns", "× flach");
  for (std::size_t shape = 0; shape < std::size(shapes); ++shape) {
    const double time = Median(samples[shape]);
    std::printf("%-10s %10.1f %8.2f\n", shapes[shape].name, time, time / flat);
  }
}
