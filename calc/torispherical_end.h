// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A torispherical end (Klöpper, Korbbogen, any crown on a knuckle) of a tank
// of diameter 1, lying on its side: the crown is part of a sphere of radius
// F on the tank's axis, the knuckle part of a torus of tube radius K whose
// tube centre circle has radius ½ − K, turning the crown tangentially into
// the shell. All lengths are fractions of the diameter.

namespace pegulon {

struct TorisphericalEnd {
  double crown = 0.0;         // F
  double knuckle = 0.0;       // K
  double depth = 0.0;         // from the shell's end to the crown's apex
  double kinkOffset = 0.0;    // p: from the sphere's centre to the plane where knuckle meets crown
  double kinkRadius = 0.0;    // ρk: radius of that circle
  double capHeight = 0.0;     // e = F − p: the crown's height beyond the kink
  double kinkHeight = 0.0;    // ½ − ρk: the circle's lowest point above the tank's bottom
  double kinkSine = 0.0;      // wk = sin(φk/2), φk the knuckle's angle up to the kink
  double knuckleLength = 0.0; // xk = K·sin φk: from the shell's end to the kink along the axis
  double fullVolume = 0.0;    // one end full
};

// The geometry of the end with crown radius F·D and knuckle radius K·D,
// where 0 < K < ½ and F ≥ ½, F > K.
TorisphericalEnd TorisphericalGeometry(double crown, double knuckle);

// The liquid in the crown filled to height y ≤ ½ above the tank's bottom.
double CrownVolume(const TorisphericalEnd& end, double y);

// The liquid in the knuckle filled to height y ≤ ½.
double KnuckleVolume(const TorisphericalEnd& end, double y);

// The liquid in one end at fill height y, 0 ≤ y ≤ 1; emptyHeight is 1 − y,
// passed in exactly.
double TorisphericalEndVolume(const TorisphericalEnd& end, double y, double emptyHeight);

} // namespace pegulon
