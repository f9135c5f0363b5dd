// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/tank_shape.h"

namespace pegulon {

// Provisional: flat ends only until the dished ends' geometry is in.
double EndDepthFraction(const TankEnds& ends)
{
  switch (ends.kind) {
  case EndKind::Flat:
    return 0.0;
  case EndKind::Hemispherical:
    return 0.5;
  case EndKind::Ellipsoidal:
    return 0.25;
  case EndKind::Torispherical:
    break;
  }
  return 0.0;
}

double ShortestLength(double D, const TankEnds& ends) { return 2.0 * EndDepthFraction(ends) * D; }

ContentResult TankContent(double h, const TankShape& tank)
{
  if (tank.ends.kind == EndKind::Flat)
    return CylinderContent(h, tank.diameter, tank.length);
  return ContentResult{};
}

EndsParse EndsFromName(std::string_view name, bool)
{
  if (name == "flach")
    return {FlatEnds, {}};
  if (name == "kloepper")
    return {KloepperEnds, {}};
  if (name == "korbbogen")
    return {KorbbogenEnds, {}};
  if (name == "halbkugel")
    return {HemisphericalEnds, {}};
  if (name == "ellipse")
    return {EllipsoidalEnds, {}};
  return {};
}

std::string EndsName(const TankEnds& ends)
{
  if (ends == KloepperEnds)
    return "kloepper";
  if (ends == KorbbogenEnds)
    return "korbbogen";
  switch (ends.kind) {
  case EndKind::Hemispherical:
    return "halbkugel";
  case EndKind::Ellipsoidal:
    return "ellipse";
  default:
    return "flach";
  }
}

std::string EndsTitle(const TankEnds& ends)
{
  if (ends == KloepperEnds)
    return "Klöpperböden DIN 28011";
  if (ends == KorbbogenEnds)
    return "Korbbogenböden DIN 28013";
  switch (ends.kind) {
  case EndKind::Hemispherical:
    return "Halbkugelböden";
  case EndKind::Ellipsoidal:
    return "Elliptische Böden (2:1)";
  default:
    return "Flache Böden";
  }
}

} // namespace pegulon
