// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/model_window.h"

namespace pegulon {

Form3::Form3(QWidget* mainWindow, const PictureChoice& choice) : InfoWindow(ModelLook(choice), mainWindow)
{
  // The colour of text on an active title bar: white in the usual scheme.
  // It shows around the tank, whose surroundings are transparent.
  QPalette background = palette();
  background.setColor(QPalette::Window, background.color(QPalette::HighlightedText));
  setPalette(background);
  setAutoFillBackground(true);
}

} // namespace pegulon
