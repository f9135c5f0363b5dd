// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "info/info_window.h"

namespace pegulon {

// "Bild Modell Tank": a tank in three dimensions with its measures h, D, L.
class Form3 : public InfoWindow {
  Q_OBJECT
public:
  explicit Form3(QWidget* mainWindow);
};

} // namespace pegulon
