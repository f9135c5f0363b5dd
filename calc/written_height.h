// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calc/tank_shape.h"

// The content at a fill height as its owner writes it down: on the command
// line, in a batch, in the Tankbuch and from a sensor. 100 × 2,01 is
// 200,99999999999997 in double precision, yet a tank of 2,01 m is full at
// the 201 cm its owner reads off the dipstick. The main window keeps the
// exact comparison of TankContent.

namespace pegulon {

// How far a height may lie from the full tank's height, or from the bottom,
// and still be the full or the empty tank (for tanks beyond a kilometre,
// 10^-14 of the height).
inline constexpr double WrittenHeightToleranceCm = 1e-9;

// TankContent at h cm, with the full tank at TankHeight × 100 cm to within
// the tolerance in every shape (its litres TankFullContent's, percent
// exactly 100), the empty tank at 0 % and every percent within 0 to 100.
// The litres of a flat lying tank below full are CylinderContent's.
ContentResult WrittenHeightContent(double h, const TankShape& tank);

} // namespace pegulon
