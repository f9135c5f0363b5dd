// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/formula_window.h"

namespace pegulon {

// The picture is two pixels wider than the window and cut at its right edge.
Form2::Form2(QWidget* mainWindow)
    : InfoWindow(
          {QStringLiteral("Form2"), QStringLiteral("Formel"), QStringLiteral(":/assets/brain_icon.gif"), 7890.0f,
           975.0f, QStringLiteral("Image1"), QStringLiteral(":/assets/formula.jpg"),
           QStringLiteral("Formel für den Inhalt"),
           // In words, as a screen reader says them well.
           QStringLiteral("Der Inhalt V ist r Quadrat mal L mal die Differenz aus dem Arkuskosinus des Quotienten "
                          "von r minus h und r und dem Produkt aus r minus h und der Wurzel aus 2 mal r mal h minus h "
                          "Quadrat, geteilt durch r Quadrat; dabei ist r der Radius, h die Füllhöhe und L die "
                          "Länge.")},
          mainWindow)
{
}

} // namespace pegulon
