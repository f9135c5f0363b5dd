// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

namespace pegulon {

// Fusion, as the windows are drawn for it. Two differences: the arrow of a
// menu bar too narrow for its titles is read from Qt's resources when the
// arrow is first drawn, not when the bar is made. Reading it at once would
// load and ask every image format plugin on the machine while the main
// window starts, for an arrow its menu bar never shows. And a palette whose
// shades are its text colour, as the high-contrast one, draws the grid
// lines of tables in that colour; Fusion would draw them a faint shade
// darker than the window. With that palette the borders of fields,
// buttons, boxes and tabs are drawn in the text colour too: Fusion draws
// them a shade darker than the window, about 2:1 on white, below the 3:1 a
// control's border needs to be seen.
class ProgramStyle : public QProxyStyle {
  Q_OBJECT
public:
  ProgramStyle();

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace pegulon
