// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/content_source.h"

#include "calc/full_content.h"
#include "calc/number_text.h"

namespace pegulon::chart {

double AsShown(double height) { return NumberFromText(NumberToText(height)).value_or(height); }

ContentSource GeometrySource(const TankShape& tank)
{
  std::optional<double> full;
  if (tank.ends.kind == EndKind::Flat) {
    // Not every diameter has a height in double precision whose millimetres
    // equal it (1,001 m has none); the full litres are computed on their own.
    full = FullContent(tank.diameter, tank.length);
  } else if (const ContentResult result = TankContent(tank.diameter * 100.0, tank);
             result.kind == ContentKind::Full || result.kind == ContentKind::Partial) {
    full = result.litres;
  }
  return {.firstHeight = 0.0,
          .fullHeight = AsShown(tank.diameter * 100.0),
          .content = [tank](double height) { return TankContent(height, tank); },
          .fullLitres = full};
}

} // namespace pegulon::chart
