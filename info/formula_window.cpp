// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/formula_window.h"

namespace pegulon {

// Builds the formula window; FormulaLook supplies its content, InfoWindow its behaviour.
Form2::Form2(QWidget* mainWindow, const PictureChoice& choice) : InfoWindow(FormulaLook(choice), mainWindow) {}

} // namespace pegulon
