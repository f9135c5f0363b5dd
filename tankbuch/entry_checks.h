// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart/content_source.h"
#include "tankbuch/tankbuch_entries.h"

#include <optional>
#include <string>
#include <string_view>

// The checks every entry passes before it is stored, whether typed, sent by a
// sensor or imported: each gives an empty text for a good entry or says in
// German what is wrong with it.

namespace pegulon {

inline constexpr std::int64_t AllowedFutureSeconds = 60; // clocks of a sensor and a PC differ a little

std::string CheckTank(const TankInput& tank);
std::string CheckReading(const ReadingInput& reading, const TankRecord& tank, std::int64_t now);
std::string CheckDelivery(const DeliveryInput& delivery, const TankRecord& tank, std::int64_t now);

// "heizung" and "gleichmaessig", as the command line and the file name them.
std::string_view UseName(TankUse use);
std::optional<TankUse> UseFromName(std::string_view name);

// The litres of the full tank; nothing where they cannot be computed.
std::optional<double> FullLitres(const TankRecord& tank);

// The fill height in cm a reading stands for: the reading itself, or the
// full tank's height less the air gap of a reading from the top.
double FillHeightCm(const ReadingInput& reading, const chart::ContentSource& content);

// The content a reading stands for: Full or Partial, else it has none. The
// check at entry and every computation of a stored reading ask this one
// function, so that nothing is stored whose content cannot be computed.
ContentResult ReadingContent(const ReadingInput& reading, const chart::ContentSource& content);

// A sensor's reading up to a twentieth of the full tank's height beyond
// full or empty, as --begrenzen takes it: at the edge itself. Any other
// reading unchanged.
ReadingInput ClampedReading(ReadingInput reading, const chart::ContentSource& content);

// A note as one line: line breaks and other control characters become blanks,
// blanks at either end are dropped.
std::string OneLineNote(std::string_view note);

} // namespace pegulon
