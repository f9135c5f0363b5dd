// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/content_source.h"

#include "calc/number_text.h"
#include "calc/written_height.h"

namespace pegulon::chart {

double AsShown(double height) { return NumberFromText(NumberToText(height)).value_or(height); }

ContentSource GeometrySource(const TankShape& tank)
{
  // Not every height has a double whose millimetres equal it (1,001 m has
  // none); the full litres are computed on their own, and the full tank is
  // full at the height as written.
  return {.firstHeight = 0.0,
          .fullHeight = AsShown(TankHeight(tank) * 100.0),
          .content = [tank](double height) { return WrittenHeightContent(height, tank); },
          .fullLitres = TankFullContent(tank)};
}

} // namespace pegulon::chart
