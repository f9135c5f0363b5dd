// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calc/tank_shape.h"

// The inverse of the content: the fill height at which a tank of any shape
// holds a given number of litres.

namespace pegulon {

enum class HeightKind { Found, MoreThanFull, CannotCompute };

struct HeightResult {
  HeightKind kind = HeightKind::CannotCompute;
  double height = 0.0;     // cm; Found only
  double fullLitres = 0.0; // MoreThanFull only
};

// LITER not negative. The height found has at most 15 significant digits,
// the fewest for which TankContent gives back LITER to 14 significant digits
// where any does (else the closest), so that its text computes the same
// litres again in the window and on the command line. The full tank is its
// height (TankHeight), as the dip chart shows it.
HeightResult FillHeight(double litres, const TankShape& tank);

} // namespace pegulon
