// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/torispherical_end.h"

#include "calc/circle_segment.h"
#include "calc/cylinder_content.h"

// Boost's root finders include <iostream> for tracing output that is never
// compiled in. With GCC 12's library that include alone puts a stream
// initialiser into every program linking the calculation, run at each
// start of the command line as well; claiming the header as included
// keeps it out. Should Boost ever use the streams for real, the build
// fails here instead of slowing every start.
#define _GLIBCXX_IOSTREAM 1
#include <boost/math/quadrature/gauss.hpp>
#undef _GLIBCXX_IOSTREAM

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
  const double kinkX = c * K / (F - K);                      // K·sin φk
  const double tubeCentre = 0.5 - K;
  // F − c without the difference: F² − c² = 2FK + ¼ − K.
  const double depth = (2.0 * F * K + 0.25 - K) / (F + c);
  const double kinkRadius = F * tubeCentre / (F - K);
  const double kinkOffset = c + kinkX;
  // The cap's height beyond the kink, F − p = ρk²/(F + p): a flat crown
  // keeps its digits.
  const double crownCap = kinkRadius * kinkRadius / (F + kinkOffset);
  // Full crown: a spherical cap, π·h²·(3F − h)/3; full knuckle:
  // ∫₀^xk π·(½ − K + √(K² − x²))² dx.
  const double capVolume = Pi() * crownCap * crownCap * (3.0 * F - crownCap) / 3.0;
  const double knuckleVolume = Pi() * ((tubeCentre * tubeCentre + K * K) * kinkX - kinkX * kinkX * kinkX / 3.0 +
                                       tubeCentre * (kinkX * K * kinkCosine + K * K * 2.0 * std::asin(kinkSine)));
  return TorisphericalEnd{
      .crown = F,
      .knuckle = K,
      .depth = depth,
      .kinkOffset = kinkOffset,
      .kinkRadius = kinkRadius,
      .capHeight = crownCap,
      .kinkHeight = K * (F - 0.5) / (F - K),
      .kinkSine = kinkSine,
      .knuckleLength = kinkX,
      .fullVolume = capVolume + knuckleVolume,
  };
}

namespace {

// The sphere of radius F cut by the plane of the kink, p from its centre,
// and by the liquid surface, q = ½ − y below its centre:
//   ∫∫ 2·√(F² − X² − Y²) dX dY over X ≥ p, Y ≥ q
//   = ⅔F³·atan(F·w/(p·q)) − q·(F² − q²/3)·atan(w/p) − p·(F² − p²/3)·atan(w/q) + ⅔·p·q·w,
// with w = √(ρk² − q²) the half chord of the kink circle at the surface.
// Its first and third terms grow as F³ and mostly cancel; with the cap's
// height e = F − p they are written as
//   ⅔F³·atan(w·e·q/(p·q² + F·w²)) + e²·(2F + p)/3·atan(w/q),
// which leaves a cancellation of order F² instead of F⁴ for a flat crown.
double CrownClosedForm(const TorisphericalEnd& end, double y)
{
  const double wetAtKink = y - end.kinkHeight; // ρk − q, exact where it is small
  const double F = end.crown;
  const double p = end.kinkOffset;
  const double e = end.capHeight;
  const double q = 0.5 - y;
  const double w = std::sqrt(wetAtKink * (2.0 * end.kinkRadius - wetAtKink));
  return 2.0 / 3.0 * F * F * F * std::atan2(w * e * q, p * q * q + F * w * w) +
         e * e * (2.0 * F + p) / 3.0 * std::atan2(w, q) - q * (F * F - q * q / 3.0) * std::atan2(w, p) +
         2.0 / 3.0 * p * q * w;
}

// Knuckle and crown are both arcs of a circle of radius T turned about the
// tank's axis. At the arc's angle φ the slice is a circle of radius
// ρ = ρ₀ − 2T·s², s = sin(φ/2), wetted δ = 2T·(s*² − s²) deep, where s* is
// the slice that just touches the surface, and x = T·sin φ:
//   ∫ A(ρ, δ) dx = ∫ 2ρ²·SegmentFactor(√(δ/2ρ)) · 2T·(1 − 2s²)/√(1 − s²) ds.
// A grows as (s* − s)^(3/2) from the touching slice on; s = s* − σ² turns
// that into σ³ and leaves the integrand analytic in σ, so a Gauss rule
// converges geometrically. `from` and `to` are √(s* − s) at the two ends.
template <int Points> double WettedArc(double rho0, double T, double touching, double from, double to)
{
  const auto slice = [&](double sigma) {
    const double sigmaSquared = sigma * sigma;
    const double s = touching - sigmaSquared;
    const double ss = s * s;
    const double radius = rho0 - 2.0 * T * ss;
    // δ/2ρ = 2T·σ²·(s* + s)/2ρ, with no difference of nearly equal heights.
    const double z = std::sqrt(T * sigmaSquared * (touching + s) / radius);
    const double area = 2.0 * radius * radius * SegmentFactor(z);
    return area * (2.0 * T * (1.0 - 2.0 * ss) / std::sqrt(1.0 - ss)) * (2.0 * sigma);
  };
  return boost::math::quadrature::gauss<double, Points>::integrate(slice, from, to);
}

// sin 45°: the crown's apex, where its slices shrink to a point.
const double ApexSine = std::sqrt(0.5);

} // namespace

// The crown, φ from φk to 90°: ρ₀ = T = F. Close above the kink its volume
// is a small difference of the closed form's large terms, so there the
// slices are summed: while s* − wk is at most a quarter of the way to the
// apex, the apex's singularity (s = sin 45°, σ = i·√(sin 45° − s*)) lies
// beyond the Bernstein ellipse of ρ = 7, and the mirror slice at
// σ = √(2s*) beyond that of ρ = 3,36, as in the knuckle.
double CrownVolume(const TorisphericalEnd& end, double y)
{
  const double wetAtKink = y - end.kinkHeight;
  if (wetAtKink <= 0.0)
    return 0.0;
  const double F = end.crown;
  // s*² = (y − ½ + F)/2F, taken from the kink so that a crown reaching
  // down to the bottom (F near ½) keeps the digits of a shallow fill.
  const double touching = std::sqrt(end.kinkSine * end.kinkSine + wetAtKink / (2.0 * F));
  const double pastKink = wetAtKink / (2.0 * F * (touching + end.kinkSine)); // s* − wk
  if (pastKink <= 0.25 * (ApexSine - end.kinkSine))
    return WettedArc<20>(F, F, touching, 0.0, std::sqrt(pastKink));
  return CrownClosedForm(end, y);
}

// The knuckle, φ from 0 to φk: ρ₀ = ½, T = K. Its nearest singularity is
// the mirror slice s = −s*, at σ = √(2s*) against an interval of at most
// [0, √s*] (and √(1 − s²) at s = 1, no nearer for any end with K < ½):
// Bernstein ellipses up to ρ = 3,36 are free of singularities for every
// fill, and 20 Gauss points bound the error by a multiple of 3,36⁻⁴⁰ ≈ 10⁻²¹.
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
  return WettedArc<20>(0.5, K, touching, first, std::sqrt(touching));
}

double TorisphericalEndVolume(const TorisphericalEnd& end, double y, double emptyHeight)
{
  if (y <= 0.5)
    return CrownVolume(end, y) + KnuckleVolume(end, y);
  return end.fullVolume - (CrownVolume(end, emptyHeight) + KnuckleVolume(end, emptyHeight));
}

} // namespace pegulon
