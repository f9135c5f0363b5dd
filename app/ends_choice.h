// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calc/tank_shape.h"

#include <QString>

#include <span>

namespace pegulon {

// The ends the window offers, in the order of the menu "Tank".
struct EndsChoice {
  TankEnds ends;
  const char* title;    // as the window and the chart name them
  const char* menuText; // with its mnemonic
  const char* name;     // object name of the menu item
};

std::span<const EndsChoice> EndsChoices();

// The ends of a lying tank as the line under the menu bar names them: "Flache
// Böden", or for dished ends their title and that L is measured over all,
// "Klöpperböden (DIN 28011), L über alles".
QString EndsTitleText(const TankEnds& ends);
QString EndsLineText(const TankEnds& ends);

// Litres as the line gives them: whole litres in groups of three,
// "7 104 l"; a tank below 10 litres with one decimal, "0,8 l".
QString LitresText(double litres);

// What "über alles" means, for the tool tips of the length field and the
// line.
QString OverAllExplanation();

// The ends a stored name stands for; flat ends for a name that is none.
TankEnds EndsFromStoredName(const QString& name);

} // namespace pegulon
