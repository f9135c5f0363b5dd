// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/model_window.h"

#include "surface/twips_picture.h"

namespace pegulon {

Form3::Form3(QWidget* mainWindow)
    : InfoWindow({.name = QStringLiteral("Form3"),
                  .caption = QStringLiteral("Bild Modell Tank"),
                  .icon = QStringLiteral("gauge_icon.gif"),
                  .clientWidth = 6510.0f,
                  .clientHeight = 6330.0f,
                  .pictureName = QStringLiteral("Image2"),
                  .picture = QStringLiteral("tank_model.gif"),
                  .pictureAccessibleName = QStringLiteral("Modell eines liegenden Tanks"),
                  .pictureDescription = QStringLiteral("Zylindrischer Tank mit Füllstandsanzeige; eingezeichnet sind "
                                                       "die Länge L, der Durchmesser D und die Füllhöhe h.")},
                 mainWindow)
{
  // The colour of text on an active title bar: white in the usual scheme.
  // It shows around the tank, whose surroundings are transparent.
  QPalette background = palette();
  background.setColor(QPalette::Window, background.color(QPalette::HighlightedText));
  setPalette(background);
  setAutoFillBackground(true);
}

} // namespace pegulon
