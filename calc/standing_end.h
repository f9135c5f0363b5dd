// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calc/torispherical_end.h"

// An end of an upright tank: the bottom stands on its apex, the top hangs
// from it. Its slices are circles about the vertical axis, so the liquid
// from the apex up to a height y is a solid of revolution in closed form.

namespace pegulon {

// The liquid in a half ellipsoid of depth a on a shell of radius r, filled
// to 0 ≤ y ≤ a above its apex: π·(r/a)²·y²·(3a − y)/3, the sphere's cap
// stretched across the axis. Any unit of length.
double StandingEllipsoidalVolume(double y, double r, double a);

// The liquid in a torispherical end of a tank of diameter 1 filled to
// 0 ≤ y ≤ depth above its apex: the crown's cap π·y²·(3F − y)/3 up to the
// kink, then the knuckle's slab above it.
double StandingTorisphericalVolume(const TorisphericalEnd& end, double y);

} // namespace pegulon
