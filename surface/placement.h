// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/twips.h"

class QWidget;

namespace pegulon {

// Buttons, fields and labels are real widgets; these place them in twips.
void PlaceInTwips(QWidget& widget, TwipsRect rect);
TwipsRect TwipsGeometryOf(const QWidget& widget);

// A window's inner size in twips, and its placement in the middle of the
// screen it will appear on.
void SetClientSizeInTwips(QWidget& window, float width, float height, bool fixed);
void CentreOnScreen(QWidget& window);

} // namespace pegulon
