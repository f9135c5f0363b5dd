// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/formula_window.h"

namespace pegulon {

// The picture is two pixels wider than the window and cut at its right edge.
Form2::Form2(QWidget* mainWindow)
    : InfoWindow(
          {QStringLiteral("Form2"), QStringLiteral("Formel"), QStringLiteral(":/assets/brain_icon.gif"), 7890.0f,
           975.0f, QStringLiteral("Image1"), QStringLiteral(":/assets/formula.jpg"),
           QStringLiteral("Formel für den Inhalt"),
           QStringLiteral("V = r² · L · (arccos((r − h) / r) − (r − h) · √(2 · r · h − h²) / r²), mit dem Radius r, "
                          "der Füllhöhe h und der Länge L.")},
          mainWindow)
{
}

} // namespace pegulon
