// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/degree_days.h"

#include <string_view>

// The daily station file of the DWD's Climate Data Center as it is
// published (produkt_klima_tag_*.txt): semicolon-separated fields padded
// with blanks, a heading "STATIONS_ID;MESS_DATUM;QN_3;…;TMK;…;eor", dates as
// JJJJMMTT and -999 for a value not measured. Each day's degree days are
// Gt20/15 of its mean temperature TMK; a day without TMK is skipped and
// counted.

namespace pegulon {

bool IsDwdClimateFile(std::string_view text);
DegreeDaysFile ReadDwdClimateFile(std::string_view text);

} // namespace pegulon
