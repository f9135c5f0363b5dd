// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The content of a horizontal cylindrical tank filled to a given height.
// Pure arithmetic in double precision; the order of every operation is
// part of the result, because the litres are shown with 15 digits.

namespace pegulon {

enum class ContentKind {
  Overfull,     // fill height above the diameter
  Full,         // fill height equal to the diameter
  Partial,      // a circular segment of liquid
  CannotCompute // the inputs lead to no finite result (negative height, zero length, overflow)
};

struct ContentResult {
  ContentKind kind = ContentKind::CannotCompute;
  double litres = 0.0;  // Full and Partial
  double percent = 0.0; // Partial only
  double radius = 0.0;  // Partial only, millimetres
};

double Pi();
double ArcCos(double z);

// h: fill height in centimetres, D: diameter in metres, L: length in metres.
ContentResult CylinderContent(double h, double D, double L);

} // namespace pegulon
