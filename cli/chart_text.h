// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/dip_chart.h"
#include "cli/number_style.h"

#include <string>

// The dip chart as text: aligned columns for reading and printing, or CSV
// for spreadsheets (semicolons, as German ones expect with decimal commas).

namespace pegulon::cli {

struct ChartTitle {
  double diameter = 0.0; // m
  double length = 0.0;   // m
  Separator separator = Separator::Comma;
};

std::string ChartAsText(const DipChart& chart, const ChartTitle& title);
std::string ChartAsCsv(const DipChart& chart, Separator separator);

// "Tankdurchmesser D = 2 m, Tanklänge L = 6,25 m"
std::string TankDescription(const ChartTitle& title);

inline constexpr const char* HeightHeading = "Höhe [cm]";
inline constexpr const char* LitresHeading = "Inhalt [l]";
inline constexpr const char* PercentHeading = "Füllung [%]";

} // namespace pegulon::cli
