// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/circle_segment.h"

#include "calc/cylinder_content.h"

#include <array>
#include <cmath>

namespace pegulon {

namespace {

// 8·(−1)ᵏ·binom(½, k)/(2k + 3): the series of SegmentFactor in z, from z³ on.
constexpr std::array<double, 12> SeriesCoefficients()
{
  std::array<double, 12> coefficients{};
  double binomial = 1.0;
  for (int k = 0; k < 12; ++k) {
    if (k > 0)
      binomial *= -(1.5 - k) / k;
    coefficients[k] = 8.0 * binomial / (2.0 * k + 3.0);
  }
  return coefficients;
}

constexpr std::array<double, 12> Series = SeriesCoefficients();

} // namespace

double SegmentFactor(double z)
{
  const double zz = z * z;
  // Below 0,2 the closed form loses a tenth of its digits or more; the series
  // has shrunk below 10⁻¹⁸ of its first term by its twelfth.
  if (z < 0.2) {
    double sum = Series[11];
    for (int k = 10; k >= 0; --k)
      sum = sum * zz + Series[k];
    return sum * zz * z;
  }
  return std::asin(z) - z * std::sqrt(1.0 - zz) * (1.0 - 2.0 * zz);
}

double CircleSegment(double radius, double depth, double emptyDepth)
{
  if (depth <= radius)
    return 2.0 * radius * radius * SegmentFactor(std::sqrt(depth / (2.0 * radius)));
  const double empty = 2.0 * radius * radius * SegmentFactor(std::sqrt(emptyDepth / (2.0 * radius)));
  return Pi() * radius * radius - empty;
}

} // namespace pegulon
