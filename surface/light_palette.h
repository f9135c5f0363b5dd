// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>

namespace pegulon {

// The colours the windows are drawn for: dark text on light fields, buttons
// and backgrounds, whatever colour scheme the desktop uses. Every role of
// every group is set, so nothing of a dark scheme shows through.
QPalette LightPalette();

// "Hoher Kontrast": black on white, black frames, a dark blue selection,
// greyed text still 7:1 against white.
QPalette HighContrastPalette();

} // namespace pegulon
