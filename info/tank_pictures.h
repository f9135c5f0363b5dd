// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calc/tank_shape.h"
#include "info/info_window.h"

namespace pegulon {

// What "Formel" and "Bild" show: the tank's form and its ends.
enum class PictureForm { Lying, Upright, Sphere, MakerChart };

struct PictureChoice {
  PictureForm form = PictureForm::Lying;
  TankEnds ends;         // of lying and upright tanks
  bool contrast = false; // "Hoher Kontrast": the models' measures black
  friend bool operator==(const PictureChoice&, const PictureChoice&) = default;
};

// The formula the content of this tank is computed by, and a section of it
// with its measures; each with what a screen reader says of it. Ends of any
// crown and knuckle are shown by the Klöpper or the Korbbogen picture,
// whichever is nearer in depth.
InfoWindow::Look FormulaLook(const PictureChoice& choice);
InfoWindow::Look ModelLook(const PictureChoice& choice);

// The sketch beside the main window's fields, and what a screen reader says
// of it. A lying tank of any ends is its cross-section, where D and h are
// read and the ends do not show; an upright tank shows its ends.
struct SketchLook {
  QString picture;
  QString name;
  QString description;
};
SketchLook SketchOf(const PictureChoice& choice);

} // namespace pegulon
