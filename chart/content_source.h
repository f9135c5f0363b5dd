// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calc/cylinder_content.h"
#include "calc/tank_shape.h"

#include <functional>
#include <optional>

// What a dip chart is made from: the tank's geometry, or the chart its maker
// measured. Both answer the content at a fill height the same way.

namespace pegulon::chart {

struct ContentSource {
  double firstHeight = 0.0; // cm, the lowest height with a known content
  double fullHeight = 0.0;  // cm, the full tank
  // Overfull above fullHeight, Full at it, Partial below, CannotCompute
  // where no finite content is known.
  std::function<ContentResult(double height)> content;
  std::optional<double> fullLitres; // nothing where the full tank has no finite content
};

// A height as its text shows it, so that typing that text computes the
// same litres: 3 × 0,1 is 0.30000000000000004 but is shown as 0,3.
double AsShown(double height);

ContentSource GeometrySource(const TankShape& tank);

} // namespace pegulon::chart
