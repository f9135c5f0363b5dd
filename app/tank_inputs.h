// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calc/tank_shape.h"

#include <QString>

#include <optional>

class QLineEdit;

namespace pegulon {

// What the main window's fields say, and the German messages when they say
// nothing that can be computed; shared by the calculation and the chart.

std::optional<double> FieldValue(const QLineEdit& field);

// "Der Wert für Tanklänge L ist keine gültige Zahl ! Bitte erneut eingeben !"
QString NotANumberMessage(const QString& fieldName);

// The message for a diameter, or a length (the height of an upright tank)
// that the fields do not give as a number; a sphere needs no length.
// Nothing where both are there.
std::optional<QString> MissingMeasureMessage(const std::optional<double>& diameter, const std::optional<double>& length,
                                             TankForm form);

// For a tank shorter over all than its two ends: names the shortest length,
// rounded up to the millimetre, that these ends allow (the height of an
// upright tank). Nothing for a tank that is long enough, for flat ends,
// which take no length, and for a sphere.
std::optional<QString> TooShortMessage(const TankShape& tank);

} // namespace pegulon
