// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/formula_window.h"

namespace pegulon {

// The picture is two pixels wider than the window and cut at its right edge.
Form2::Form2(QWidget* mainWindow)
    : InfoWindow({.name = QStringLiteral("Form2"),
                  .caption = QStringLiteral("Formel"),
                  .icon = QStringLiteral("brain_icon.gif"),
                  .clientWidth = 7890.0f,
                  .clientHeight = 975.0f,
                  .pictureName = QStringLiteral("Image1"),
                  .picture = QStringLiteral("formula.jpg"),
                  .pictureAccessibleName = QStringLiteral("Formel für den Inhalt"),
                  // In words, as a screen reader says them well.
                  .pictureDescription = QStringLiteral(
                      "Der Inhalt V ist r Quadrat mal L mal die Differenz aus dem Arkuskosinus des Quotienten von r "
                      "minus h und r und dem Produkt aus r minus h und der Wurzel aus 2 mal r mal h minus h Quadrat, "
                      "geteilt durch r Quadrat; dabei ist r der Radius, h die Füllhöhe und L die Länge.")},
                 mainWindow)
{
}

} // namespace pegulon
