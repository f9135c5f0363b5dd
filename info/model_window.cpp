// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/model_window.h"

#include "surface/twips_picture.h"

namespace pegulon {

Form3::Form3(QWidget* mainWindow)
    : InfoWindow({QStringLiteral("Form3"), QStringLiteral("Bild Modell Tank"),
                  QStringLiteral(":/assets/gauge_icon.gif"), 6510.0f, 6330.0f, QStringLiteral("Image2"),
                  QStringLiteral(":/assets/tank_model.gif"), QStringLiteral("Modell eines liegenden Tanks"),
                  QStringLiteral("Zylindrischer Tank mit Füllstandsanzeige; eingezeichnet sind die Länge L, der "
                                 "Durchmesser D und die Füllhöhe h.")},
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
