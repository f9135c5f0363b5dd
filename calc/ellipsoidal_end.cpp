// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/ellipsoidal_end.h"

#include "calc/cylinder_content.h"

namespace pegulon {

// Takes both ends as one product, which at f = 2r gives 4/3·π·a·r², the whole ellipsoid.
double EllipsoidalEndsVolume(double f, double r, double a) { return Pi() * (a / r) * f * f * (3.0 * r - f) / 3.0; }

} // namespace pegulon
