// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/twips.h"
#include "surface/window_state.h"

#include <optional>

class QLabel;

namespace pegulon {

class StepTimer;
class TwipsLine;
class TwipsPicture;

// Needle positions are counted in needle units of 6 degrees, clockwise from
// 12 o'clock. The gauge's scale runs from the 7 o'clock mark (0 %) to the
// 5 o'clock mark (100 %), 3 degrees a percent.

// Where the tip of the needle stands for position X; nothing for a position
// that does not fit a 16-bit whole number of units.
std::optional<TwipsPoint> NeedleTip(double X, const WindowState& state);

// Turns the needle: moves the end point of SecZ, leaves its pivot alone.
// Returns false, and leaves the needle, for a position out of range.
bool Drehen(double X, const WindowState& state, TwipsLine& SecZ);

// The needle on the 0 % mark, as the window loads.
void TurnToZeroMark(const WindowState& state, TwipsLine& SecZ);

struct GaugeControls {
  TwipsLine& SecZ;
  QLabel& lbl_MEM;
  TwipsPicture& clip;
  StepTimer& Timer1;
  TwipsPicture& Image2; // the dial, which tells screen readers the result
};

// One step of the sweep towards FillPercent, run on every tick of Timer1.
void Timer1Tick(WindowState& state, const GaugeControls& controls);

// The gauge label: the first four characters of the percentage, " % voll";
// of a percentage written with an exponent, those of its positional form.
QString FillLabelText(double fillPercent);

} // namespace pegulon
