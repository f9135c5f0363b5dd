// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "info/info_window.h"
#include "info/tank_pictures.h"

namespace pegulon {

// "Bild Modell Tank": the chosen tank with its measures h, D and L or H.
class Form3 : public InfoWindow {
  Q_OBJECT
public:
  Form3(QWidget* mainWindow, const PictureChoice& choice);

  void ShowTank(const PictureChoice& choice) { ChangeLook(ModelLook(choice)); }
};

} // namespace pegulon
