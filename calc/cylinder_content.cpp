// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/cylinder_content.h"

#include "calc/full_content.h"

#include <cmath>

namespace pegulon {

double Pi() { return 4.0 * std::atan(1.0); }

double ArcCos(double z)
{
  // 1 - z^2 would be 0 and the quotient undefined.
  if (z == 1.0)
    return 0.0;
  return 2.0 * std::atan(1.0) - std::atan(z / std::sqrt(1.0 - z * z));
}

namespace {

ContentResult CannotCompute() { return ContentResult{}; }

// Below the smallest normal double only a few digits are left, and the
// percentage of two such numbers can come out at 150.
bool LostToUnderflow(double value) { return std::fpclassify(value) == FP_SUBNORMAL; }

} // namespace

ContentResult CylinderContent(double h, double D, double L)
{
  // All lengths in millimetres, volumes in cubic millimetres.
  const double f = h * 10.0;
  const double d = D * 1000.0;
  const double l = L * 1000.0;
  const double fullVolume = FullVolume(d, l);

  if (f > d)
    return ContentResult{ContentKind::Overfull};
  if (f == d) {
    const std::optional<double> litres = FullContent(D, L);
    if (!litres)
      return CannotCompute();
    return ContentResult{ContentKind::Full, *litres};
  }

  const double r = d / 2.0;
  const double z = (r - f) / r;
  const double alpha = ArcCos(z);
  const double s = std::sqrt((r + r) * f - f * f); // half the chord of the surface
  const double rSquared = r * r;
  const double q = s / rSquared;
  const double w = (r - f) * q;
  double e = alpha - w;
  // For a fill far below the radius alpha and w are nearly equal, and their
  // rounded difference can fall below zero; the sliver of liquid it stands
  // for is never negative.
  if (e < 0.0)
    e = 0.0;
  const double base = rSquared * l;
  const double volume = base * e;

  const double litres = std::pow(10.0, -6.0) * volume;
  const double percent = (volume / fullVolume) * 100.0;
  // A negative height takes the root of a negative number, a zero length
  // divides 0 by 0, huge values overflow: each ends in NaN or infinity.
  if (!std::isfinite(litres) || !std::isfinite(percent) || !std::isfinite(r))
    return CannotCompute();
  if (LostToUnderflow(d * d) || LostToUnderflow(rSquared) || LostToUnderflow(base) || LostToUnderflow(fullVolume) ||
      LostToUnderflow(volume))
    return CannotCompute();
  return ContentResult{ContentKind::Partial, litres, percent, r};
}

} // namespace pegulon
