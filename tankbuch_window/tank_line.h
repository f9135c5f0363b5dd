// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/tankbuch_entries.h"

#include <QString>

#include <optional>

namespace pegulon {

// The tank as the main window's line under its menu bar names it, so that
// the "Tank" dialog shows the tank the main window computes:
// "Peiltabelle des Herstellers batterie_1000l.csv, 3 Tanks · voll 3 000 l"
// or "Liegender Tank, Klöpperböden DIN 28011 · voll 7 104 l"; without the
// litres where the measures give none.
QString TankLine(const TankShape& shape, const std::optional<StoredChart>& chart);

} // namespace pegulon
