// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "info/info_window.h"

namespace pegulon {

// "Formel": the formula the content is computed by.
class Form2 : public InfoWindow {
  Q_OBJECT
public:
  explicit Form2(QWidget* mainWindow);
};

} // namespace pegulon
