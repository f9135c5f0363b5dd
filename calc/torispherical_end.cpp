// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/torispherical_end.h"

#include "calc/circle_segment.h"
#include "calc/cylinder_content.h"

#include <boost/math/quadrature/gauss.hpp>

#include <cmath>

namespace pegulon {

TorisphericalEnd TorisphericalGeometry(double crown, double knuckle)
{
  const double F = crown;
  const double K = knuckle;
  // The sphere touches the torus from inside: its centre lies F − K from the
  // tube centre circle (radius ½ − K), at −c on the axis.
  const double c = std::sqrt((F - K) * (F - K) - (0.5 - K) * (0.5 - K));
  const double kinkSine = std::sqrt((F - 0.5) / (2.0 * (F - K)));
  const double kinkCosine = 1.0 - 2.0 * kinkSine * kinkSine; // cos φk
  const double kinkX = c * K / (F - K);                       // K·sin φk
  const double tubeCentre = 0.5 - K;
  // F − c without the difference: F² − c² = 2FK + ¼ − K.
  const double depth = (2.0 * F * K + 0.25 - K) / (F + c);
  const double crownCap = depth - kinkX; // the cap's height beyond the kink
  // Full crown: a spherical cap, π·h²·(3F − h)/3; full knuckle:
  // ∫₀^xk π·(½ − K + √(K² − x²))² dx.
  const double capVolume = Pi() * crownCap * crownCap * (3.0 * F - crownCap) / 3.0;
  const double knuckleVolume =
      Pi() * ((tubeCentre * tubeCentre + K * K) * kinkX - kinkX * kinkX * kinkX / 3.0 +
              tubeCentre * (kinkX * K * kinkCosine + K * K * 2.0 * std::asin(kinkSine)));
  return TorisphericalEnd{
      .crown = F,
      .knuckle = K,
      .depth = depth,
      .kinkOffset = c + kinkX,
      .kinkRadius = F * tubeCentre / (F - K),
      .kinkHeight = K * (F - 0.5) / (F - K),
      .kinkSine = kinkSine,
      .fullVolume = capVolume + knuckleVolume,
  };
}

// The sphere of radius F cut by the plane of the kink, p from its centre,
// and by the liquid surface, q = ½ − y below its centre:
//   ∫∫ 2·√(F² − X² − Y²) dX dY over X ≥ p, Y ≥ q
//   = ⅔F³·atan(F·w/(p·q)) − q·(F² − q²/3)·atan(w/p) − p·(F² − p²/3)·atan(w/q) + ⅔·p·q·w,
// with w = √(ρk² − q²) the half chord of the kink circle at the surface.
double CrownVolume(const TorisphericalEnd& end, double y)
{
  const double wetAtKink = y - end.kinkHeight; // ρk − q, exact where it is small
  if (wetAtKink <= 0.0)
    return 0.0;
  const double F = end.crown;
  const double p = end.kinkOffset;
  const double q = 0.5 - y;
  const double w = std::sqrt(wetAtKink * (2.0 * end.kinkRadius - wetAtKink));
  return 2.0 / 3.0 * F * F * F * std::atan2(F * w, p * q) - q * (F * F - q * q / 3.0) * std::atan2(w, p) -
         p * (F * F - p * p / 3.0) * std::atan2(w, q) + 2.0 / 3.0 * p * q * w;
}

// Along the knuckle, at x = K·sin φ, the slice is a circle of radius
// ρ = ½ − 2K·s² with s = sin(φ/2), wetted δ = y − 2K·s² deep:
//   ∫₀^xk A(ρ, δ) dx = ∫ 2ρ²·SegmentFactor(√(δ/2ρ)) · 2K·(1 − 2s²)/√(1 − s²) ds.
// The slice that just touches the surface, s* = √(y/2K), makes A grow as
// (s* − s)^(3/2); s = s* − σ² turns that into σ³ and leaves the integrand
// analytic in σ. Its nearest singularity is the mirror slice s = −s*, at
// σ = √(2s*) against an interval of at most [0, √s*]: Bernstein ellipses up
// to ρ = 3,36 are free of singularities for every fill and every end, and
// 20 Gauss points bound the error by a multiple of 3,36⁻⁴⁰ ≈ 10⁻²¹.
double KnuckleVolume(const TorisphericalEnd& end, double y)
{
  if (y <= 0.0)
    return 0.0;
  const double K = end.knuckle;
  const double touching = std::sqrt(y / (2.0 * K)); // s*
  // Above the kink the whole knuckle is wet and stops at s = wk.
  const double wetAtKink = y - end.kinkHeight;
  const double first =
      wetAtKink > 0.0 ? std::sqrt(wetAtKink / (2.0 * K * (touching + end.kinkSine))) : 0.0; // √(s* − wk)
  const double last = std::sqrt(touching);
  const auto slice = [&](double sigma) {
    const double sigmaSquared = sigma * sigma;
    const double s = touching - sigmaSquared;
    const double ss = s * s;
    const double radius = 0.5 - 2.0 * K * ss;
    // δ/2ρ = 2K·σ²·(s* + s)/2ρ, with no difference of nearly equal heights.
    const double z = std::sqrt(K * sigmaSquared * (touching + s) / radius);
    const double area = 2.0 * radius * radius * SegmentFactor(z);
    return area * (2.0 * K * (1.0 - 2.0 * ss) / std::sqrt(1.0 - ss)) * (2.0 * sigma);
  };
  return boost::math::quadrature::gauss<double, 20>::integrate(slice, first, last);
}

double TorisphericalEndVolume(const TorisphericalEnd& end, double y, double emptyHeight)
{
  if (y <= 0.5)
    return CrownVolume(end, y) + KnuckleVolume(end, y);
  return end.fullVolume - (CrownVolume(end, emptyHeight) + KnuckleVolume(end, emptyHeight));
}

} // namespace pegulon
