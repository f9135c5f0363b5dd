// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one content of each shape against one of the flat lying
// tank, measured in the same run: each shape computes the 3 001 fill
// heights of a dip chart from empty to full, over and over, and the median
// time of one content is compared with the flat lying tank's. Dished ends,
// lying or upright, may cost 20 times as much, a sphere twice.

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
  const double top = pegulon::TankHeight(tank) * 100.0;
  const auto start = std::chrono::steady_clock::now();
  double sum = 0.0;
  for (int row = 0; row < rows; ++row)
    sum += pegulon::TankContent(top * row / (rows - 1), tank).litres;
  sink = sum;
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / rows;
}

} // namespace

int main(int argc, char** argv)
{
  using pegulon::TankForm;
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  struct Shape {
    const char* name;
    pegulon::TankShape tank;
    double limit; // × the flat lying tank
  };
  const auto lying = [](pegulon::TankEnds ends) {
    return pegulon::TankShape{.diameter = 1.6, .length = 3.75, .ends = ends};
  };
  const auto upright = [](pegulon::TankEnds ends) {
    return pegulon::TankShape{.form = TankForm::Upright, .diameter = 1.6, .length = 2.5, .ends = ends};
  };
  const pegulon::TankEnds custom = *pegulon::EndsFromName("1:0,06").ends;
  const Shape shapes[] = {
      {"liegend flach", lying(pegulon::FlatEnds), 1.0},
      {"liegend kloepper", lying(pegulon::KloepperEnds), 20.0},
      {"liegend korbbogen", lying(pegulon::KorbbogenEnds), 20.0},
      {"liegend halbkugel", lying(pegulon::HemisphericalEnds), 20.0},
      {"liegend ellipse", lying(pegulon::EllipsoidalEnds), 20.0},
      {"liegend 1:0,06", lying(custom), 20.0},
      {"stehend flach", upright(pegulon::FlatEnds), 20.0},
      {"stehend kloepper", upright(pegulon::KloepperEnds), 20.0},
      {"stehend korbbogen", upright(pegulon::KorbbogenEnds), 20.0},
      {"stehend ellipse", upright(pegulon::EllipsoidalEnds), 20.0},
      {"kugel", {.form = TankForm::Sphere, .diameter = 1.6}, 2.0},
  };
  std::vector<std::vector<double>> samples(std::size(shapes));
  // Interleaved, so that a busy moment of the machine hits every shape alike.
  for (int round = 0; round < rounds; ++round)
    for (std::size_t shape = 0; shape < std::size(shapes); ++shape)
      samples[shape].push_back(Sweep(shapes[shape].tank));

  const double flat = Median(samples[0]);
  std::printf("One content, Ø 1,6 m, lying 3,75 m, upright 2,5 m, 3001 heights, median of %d rounds\n", rounds);
  std::printf("%-18s %10s %10s %8s\n", "Form", "ns", "× liegend", "Grenze");
  bool within = true;
  for (std::size_t shape = 0; shape < std::size(shapes); ++shape) {
    const double time = Median(samples[shape]);
    const double ratio = time / flat;
    const bool ok = ratio <= shapes[shape].limit;
    within = within && ok;
    std::printf("%-18s %10.1f %10.2f %7.0f× %s\n", shapes[shape].name, time, ratio, shapes[shape].limit,
                ok ? "" : "ZU LANGSAM");
  }
  return within ? EXIT_SUCCESS : EXIT_FAILURE;
}
