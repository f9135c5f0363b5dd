// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Ends that are halves of an ellipsoid of revolution (a hemisphere when
// their depth is the radius): the two ends of a tank together make one
// whole ellipsoid, whose content is known in closed form.

namespace pegulon {

// The liquid in both ends of depth a on a shell of radius r, filled to f
// above the bottom, 0 ≤ f ≤ 2r: the sphere's cap π·f²·(3r − f)/3 stretched
// along the axis by a/r.
double EllipsoidalEndsVolume(double f, double r, double a);

} // namespace pegulon
