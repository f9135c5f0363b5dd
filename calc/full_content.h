// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace pegulon {

// The litres of the full tank, computed exactly as CylinderContent computes
// them for a fill height equal to the diameter. Not every diameter has a fill
// height in double precision whose millimetres equal the diameter's (1,001 m
// has none), so a dip chart's last row needs this on its own. Nothing for
// values that lead to no finite result.
std::optional<double> FullContent(double D, double L);

// The volume of the full tank in cubic millimetres, from its diameter d and
// length l in millimetres; the one place both of the above compute it.
double FullVolume(double d, double l);

} // namespace pegulon
