// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

namespace pegulon {

// Fusion, as the windows are drawn for it. The only difference: the arrow of
// a menu bar too narrow for its titles is read from Qt's resources when the
// arrow is first drawn, not when the bar is made. Reading it at once would
// load and ask every image format plugin on the machine while the main
// window starts, for an arrow its menu bar never shows.
class ProgramStyle : public QProxyStyle {
  Q_OBJECT
public:
  ProgramStyle();

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

} // namespace pegulon
