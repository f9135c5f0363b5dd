// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/full_content.h"

#include "calc/cylinder_content.h"

#include <cmath>

namespace pegulon {

double FullVolume(double d, double l)
{
  // The square as an exact product: correctly rounded, and the same whatever
  // the compiler, optimisation level or maths library (pow need not be).
  return ((d * d * Pi()) / 4.0) * l;
}

std::optional<double> FullContent(double D, double L)
{
  const double litres = std::pow(10.0, -6.0) * FullVolume(D * 1000.0, L * 1000.0);
  if (!std::isfinite(litres))
    return std::nullopt;
  return litres;
}

} // namespace pegulon
