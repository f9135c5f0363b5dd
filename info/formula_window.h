// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "info/info_window.h"
#include "info/tank_pictures.h"

namespace pegulon {

// "Formel": the formula the content of the chosen tank is computed by.
class Form2 : public InfoWindow {
  Q_OBJECT
public:
  Form2(QWidget* mainWindow, const PictureChoice& choice);

  void ShowTank(const PictureChoice& choice) { ChangeLook(FormulaLook(choice)); }
};

} // namespace pegulon
