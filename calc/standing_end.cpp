// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/standing_end.h"

#include "calc/cylinder_content.h"

#include <cmath>

namespace pegulon {

double StandingEllipsoidalVolume(double y, double r, double a)
{
  const double stretch = r / a;
  return Pi() * stretch * stretch * y * y * (3.0 * a - y) / 3.0;
}

namespace {

// The knuckle between the kink and the plane x = xk − δ along the axis
// (x from the shell's end, xk at the kink), where the slices have the
// radius ρ(t) = c + √(K² − t²), c = ½ − K:
//   π·∫ ρ² dt = π·[(c² + K²)·t − t³/3 + c·(t·√(K² − t²) + K²·asin(t/K))].
// Each difference of the bracket between xk and x is written with δ as a
// factor, so that a slab just above the kink keeps its digits.
double KnuckleSlab(const TorisphericalEnd& end, double delta)
{
  const double K = end.knuckle;
  const double c = 0.5 - K;
  const double xk = end.knuckleLength;
  const double x = xk - delta;
  const double rootKink = std::sqrt((K - xk) * (K + xk));
  const double rootHere = std::sqrt((K - x) * (K + x));
  // (xk − x)·(xk + x)/(√(K² − xk²) + √(K² − x²)) = √(K² − x²) − √(K² − xk²)
  const double rootGap = delta * (xk + x) / (rootKink + rootHere);
  const double cubes = delta * (xk * xk + xk * x + x * x); // xk³ − x³
  const double products = delta * rootKink - x * rootGap;  // xk·√(K² − xk²) − x·√(K² − x²)
  const double angle = std::asin((delta * rootHere + x * rootGap) / (K * K)); // asin(xk/K) − asin(x/K)
  return Pi() * ((c * c + K * K) * delta - cubes / 3.0 + c * (products + K * K * angle));
}

} // namespace

double StandingTorisphericalVolume(const TorisphericalEnd& end, double y)
{
  const double e = end.capHeight;
  if (y <= e)
    return Pi() * y * y * (3.0 * end.crown - y) / 3.0;
  const double cap = Pi() * e * e * (3.0 * end.crown - e) / 3.0;
  return cap + KnuckleSlab(end, std::fmin(y - e, end.knuckleLength));
}

} // namespace pegulon
