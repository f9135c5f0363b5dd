// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/twips.h"

#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace pegulon {

// Buttons, fields and labels are real widgets; these place them in twips.
void PlaceInTwips(QWidget& widget, TwipsRect rect);
TwipsRect TwipsGeometryOf(const QWidget& widget);

// A window's inner size in twips, and its placement in the middle of the
// screen it will appear on.
void SetClientSizeInTwips(QWidget& window, float width, float height, bool fixed);
void CentreOnScreen(QWidget& window);

// Where a window opens, its inner area in logical pixels: where it stood
// before, no larger than the screen's free area; else at the size it
// wants, no more than 90 % of the free area each way, centred over its
// owner. Never smaller than it must be, and moved wholly onto the free
// area wherever it fits there.
QRect OpeningGeometry(QSize wanted, QSize smallest, const std::optional<QRect>& before, const QRect& available,
                      const QRect& owner);
// The same on the screen of the window's owner (or the main screen).
void PlaceOpeningWindow(QWidget& window, QSize wanted, const std::optional<QRect>& before);

} // namespace pegulon
