// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/written_height.h"

#include <algorithm>
#include <cmath>

namespace pegulon {

namespace {

ContentResult FullTank(const TankShape& tank)
{
  const std::optional<double> full = TankFullContent(tank);
  if (!full)
    return ContentResult{};
  return ContentResult{.kind = ContentKind::Full, .litres = *full, .percent = 100.0, .radius = 0.0};
}

} // namespace

ContentResult WrittenHeightContent(double h, const TankShape& tank)
{
  const double top = TankHeight(tank) * 100.0;
  // Beyond a kilometre the height as written, with its 15 digits, lies
  // further from the product than the tolerance.
  const double tolerance = std::fmax(WrittenHeightToleranceCm, 1e-14 * std::fabs(top));
  if (std::fabs(h - top) <= tolerance)
    return FullTank(tank);
  if (h > top)
    return ContentResult{.kind = ContentKind::Overfull};
  // A gap from the top a hair beyond the full height is the empty tank.
  if (h < 0.0 && h >= -tolerance)
    h = 0.0;
  ContentResult result = TankContent(h, tank);
  switch (result.kind) {
  case ContentKind::Full:
  case ContentKind::Overfull: // below the height in cm, where the millimetres round above it
    return FullTank(tank);
  case ContentKind::Partial:
    if (h == 0.0) {
      result.litres = 0.0;
      result.percent = 0.0;
    }
    // A fill just below full may divide to a few units in the last place
    // above 100.
    result.percent = std::clamp(result.percent, 0.0, 100.0);
    return result;
  case ContentKind::CannotCompute:
    return result;
  }
  return result;
}

} // namespace pegulon
