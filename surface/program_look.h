// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

class QWidget;

// The look the windows are drawn for. The layout is measured in pixels at
// 96 dots per inch with Fusion's frames and margins and the program's light
// colours; a desktop style (Adwaita, Breeze, "windows"), a dark scheme or a
// larger font DPI would cut texts or darken the buttons.

namespace pegulon {

// Fusion and the light palette for the whole program, whatever
// QT_STYLE_OVERRIDE, -style or the desktop chose. Idempotent.
void UseProgramLook();

// A font as large in pixels as `points` are at 96 dots per inch, at any font
// DPI (Xft.dpi, QT_FONT_DPI): the boxes it must fit are measured in those
// pixels. Qt's high-DPI scaling enlarges both alike.
QFont LayoutFont(const QString& family, QFont::StyleHint hint, qreal points);

// A dialog or message box in the font of the window it opens over. Qt gives
// a window of its own the application's font, not its parent's; the
// palette stays the dialog's own.
void UseWindowFont(QWidget& dialog);

} // namespace pegulon
