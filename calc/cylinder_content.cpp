#include "calc/cylinder_content.h"

#include <cmath>

namespace pegulon {

double Pi() { return 4.0 * std::atan(1.0); }

double ArcCos(double z)
{
  // 1 - z^2 would be 0 and the quotient undefined.
  if (z == 1.0)
    return 0.0;
  return 2.0 * std::atan(1.0) - std::atan(z / std::sqrt(1.0 - std::pow(z, 2.0)));
}

namespace {

ContentResult CannotCompute() { return ContentResult{}; }

} // namespace

ContentResult CylinderContent(double h, double D, double L)
{
  // All lengths in millimetres, volumes in cubic millimetres.
  const double f = h * 10.0;
  const double d = D * 1000.0;
  const double l = L * 1000.0;
  const double fullVolume = ((std::pow(d, 2.0) * Pi()) / 4.0) * l;

  if (f > d)
    return ContentResult{ContentKind::Overfull};
  if (f == d) {
    const double litres = std::pow(10.0, -6.0) * fullVolume;
    if (!std::isfinite(litres))
      return CannotCompute();
    return ContentResult{ContentKind::Full, litres};
  }

  const double r = d / 2.0;
  const double z = (r - f) / r;
  const double alpha = ArcCos(z);
  const double s = std::sqrt((r + r) * f - std::pow(f, 2.0)); // half the chord of the surface
  const double q = s / std::pow(r, 2.0);
  const double w = (r - f) * q;
  const double e = alpha - w;
  const double volume = (std::pow(r, 2.0) * l) * e;

  const double litres = std::pow(10.0, -6.0) * volume;
  const double percent = (volume / fullVolume) * 100.0;
  // A negative height takes the root of a negative number, a zero length
  // divides 0 by 0, huge values overflow: each ends in NaN or infinity.
  if (!std::isfinite(litres) || !std::isfinite(percent) || !std::isfinite(r))
    return CannotCompute();
  return ContentResult{ContentKind::Partial, litres, percent, r};
}

} // namespace pegulon
