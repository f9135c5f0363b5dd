// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace pegulon {

// What the calculation command and the gauge share while the main window
// lives. Needle geometry in twips.
struct WindowState {
  float NeedleCentreX = 0.0f; // centre of the circle the needle tip moves on
  float NeedleCentreY = 0.0f;
  float NeedleRadius = 0.0f;   // distance of the tip from that centre
  double FillPercent = 0.0;    // of the last calculation, 0 to a hair above 100
  std::int16_t TickCount = 0;  // animation ticks since the last reset
  double CylinderRadius = 0.0; // millimetres, of the last partial fill
};

} // namespace pegulon
