// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calc/cylinder_content.h"

#include <optional>
#include <string>
#include <string_view>

// A tank as its owner measures it: lying or upright, the diameter, the
// length over all (from the crown of one end to the crown of the other, the
// height of an upright tank) and the shape of its two equal ends; or a
// sphere, which has only a diameter. Linked tanks standing at one level
// (a battery of plastic tanks) are several equal ones. The flat-ended lying
// tank is the plain cylinder, computed exactly as CylinderContent computes
// it.

namespace pegulon {

enum class EndKind {
  Flat,          // flach
  Torispherical, // crown radius and knuckle radius as fractions of D
  Hemispherical, // halbkugel, depth D/2
  Ellipsoidal    // 2:1 semi-ellipsoid, depth D/4
};

struct TankEnds {
  EndKind kind = EndKind::Flat;
  double crown = 0.0;   // Torispherical only: crown radius / D
  double knuckle = 0.0; // Torispherical only: knuckle radius / D
  friend bool operator==(const TankEnds&, const TankEnds&) = default;
};

inline constexpr TankEnds FlatEnds{};
inline constexpr TankEnds KloepperEnds{.kind = EndKind::Torispherical, .crown = 1.0, .knuckle = 0.1};    // DIN 28011
inline constexpr TankEnds KorbbogenEnds{.kind = EndKind::Torispherical, .crown = 0.8, .knuckle = 0.154}; // DIN 28013
inline constexpr TankEnds HemisphericalEnds{.kind = EndKind::Hemispherical};
inline constexpr TankEnds EllipsoidalEnds{.kind = EndKind::Ellipsoidal};

enum class TankForm {
  Lying,   // liegend: the axis horizontal, h from the shell's bottom
  Upright, // stehend: the axis vertical, h from the bottom end's apex
  Sphere   // kugel: no length and no ends
};

// Linked tanks a household has at most.
inline constexpr int MaxTankCount = 20;

struct TankShape {
  TankForm form = TankForm::Lying;
  double diameter = 0.0; // m
  double length = 0.0;   // m, over all; the height of an upright tank; unused for a sphere
  TankEnds ends = {};    // unused for a sphere
  int count = 1;         // linked tanks at one level, each holding the same
};

// The fill height of the full tank in metres: the diameter of a lying tank
// or a sphere, the length over all of an upright one.
double TankHeight(const TankShape& tank);

// The depth of one end as a fraction of D: 0 for flat ends, about 0,1938 for
// Klöpper, 0,2545 for Korbbogen, 0,5 hemispherical, 0,25 elliptical; not a
// number for crown and knuckle radii that make no torispherical end (which
// EndsFromName never gives).
double EndDepthFraction(const TankEnds& ends);

// The shortest overall length in metres a tank of diameter D with these ends
// can have, lying or upright: its two ends and no shell between them.
double ShortestLength(double D, const TankEnds& ends);

// The content at fill height h in centimetres. A lying tank with flat ends
// gives exactly CylinderContent(h, D, L). Otherwise: Overfull above the
// tank's height, Full at it, Partial below with percent of the same tank's
// full content, and CannotCompute for a tank shorter than its ends, no
// count of tanks, or values without a finite result. Linked tanks hold
// count times the litres of one, at the percent of one.
ContentResult TankContent(double h, const TankShape& tank);

// The litres of the full tank (all linked ones), as TankContent gives them
// at the tank's height, for the heights whose millimetres are not exactly
// the height's (the dip chart's last row, the fill height of a full tank).
// Flat lying: FullContent(D, L). Nothing where TankContent could not
// compute.
std::optional<double> TankFullContent(const TankShape& tank);

// The names the command line, the settings and the Tankbuch use:
// "liegend", "stehend", "kugel".
std::optional<TankForm> FormFromName(std::string_view name);
std::string FormName(TankForm form);
std::string FormTitle(TankForm form); // "Liegender Tank", "Stehender Tank", "Kugeltank"

// The names the command line, the settings and the Tankbuch use: "flach",
// "kloepper", "korbbogen", "halbkugel", "ellipse", or "F:K" with the crown
// and knuckle fractions written with the decimal comma (or the point, where
// decimalPoint is set). Nothing for a name that is none of these; an F:K
// that is malformed or has no torispherical end (0 < K < ½, ½ ≤ F ≤ 1000,
// F > K) comes with a German message.
struct EndsParse {
  std::optional<TankEnds> ends;
  std::string error; // German, for a malformed or impossible F:K
};
EndsParse EndsFromName(std::string_view name, bool decimalPoint = false);
std::string EndsName(const TankEnds& ends);  // the name EndsFromName reads back
std::string EndsTitle(const TankEnds& ends); // "Klöpperböden DIN 28011", "Flache Böden", …

} // namespace pegulon
