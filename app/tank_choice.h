// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calc/tank_shape.h"
#include "chart/maker_chart.h"
#include "info/tank_pictures.h"
#include "settings/input_settings.h"

#include <QString>

#include <optional>

namespace pegulon {

// The maker's chart the window computes from in place of the geometry: the
// file it was read from, its rows as read (what the settings keep, so that
// the window needs the file no more), and the chart itself.
struct MakerChartChoice {
  QString file;
  QString rows; // "h;l" a line, every digit, decimal point
  chart::MakerChart chart;
};

// What the menu "Tank" chose: the form and the ends, the number of linked
// tanks, and the maker's chart if one is used. D and L are the fields'.
struct TankChoice {
  TankForm form = TankForm::Lying;
  TankEnds ends;
  int count = 1;
  std::optional<MakerChartChoice> maker;
};

// The choice the settings hold; a form, count or chart that is none of the
// possible ones is the default's (a lying tank, one, no chart).
TankChoice ChoiceFromStored(const InputTexts& stored);
// The choice written into the texts the settings keep.
void StoreChoice(const TankChoice& choice, InputTexts& texts);

// A chart's rows as the settings keep them.
QString MakerRowsText(const chart::MakerChart& chart);

// The line under the menu bar, with the litres of the full tank where they
// are known: "Klöpperböden (DIN 28011), L über alles · voll 7 104 l",
// "Stehender Tank, Flache Böden · voll …", "Kugeltank · …", or the maker's
// chart and the number of tanks, "Peiltabelle des Herstellers batterie.csv,
// 3 Tanks · voll 3 000 l".
QString TankLineText(const TankChoice& choice, std::optional<double> fullLitres);

// The caption of the third field: "Tanklänge L [m]:", or for an upright
// tank "Tankhöhe H über alles [m]:".
QString LengthCaption(TankForm form);
// The same as a screen reader names the field, and what it says of it.
QString LengthFieldName(TankForm form);
QString LengthFieldDescription(TankForm form);

// What "über alles" means for this form, for the tool tips of the field and
// the line; for a sphere or a maker's chart why the fields are not used.
QString LengthToolTip(const TankChoice& choice);
QString DiameterToolTip(const TankChoice& choice);

// What "Formel" and "Bild" show of it, in high contrast where asked.
PictureChoice PicturedTank(const TankChoice& choice, bool highContrast);

} // namespace pegulon
