// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/book_commands.h"
#include "tankbuch/calibration.h"

#include <cstdint>
#include <string>
#include <string_view>

// The calibration from deliveries as the command line and the window show
// it, and its commands: list, apply, take back.

namespace pegulon {

// Each delivery with delivered, measured and the difference, the deviation
// over all, what it means, and the fit where one is offered.
std::string CalibrationAsText(const TankLog& log, const Calibration& calibration, bool decimalPoint = false);
std::string CalibrationAsJson(const TankLog& log, const Calibration& calibration);

// "Der Tank fasst vermutlich etwa 2 % mehr, als seine Maße sagen."
std::string CalibrationMeaning(const Calibration& calibration, bool decimalPoint = false);
// "Lieferung vom 10.01.: 3 000 l geliefert, gemessen 3 118 l (+3,9 %)"
std::string DeliveryCheckLine(const DeliveryCheck& check, bool decimalPoint = false);
// The fitted description with its uncertainty, for one line.
std::string FittedText(const Calibration& calibration, bool decimalPoint = false);

BookReply CalibrationReport(Tankbuch& book, std::string_view tankName, ReportFormat format, std::int64_t now,
                            bool decimalPoint = false);
// Stores the offered fit; refused (nothing stored) where none is offered.
BookReply ApplyCalibrationCommand(Tankbuch& book, std::string_view tankName, std::int64_t now,
                                  bool decimalPoint = false);
BookReply TakeBackCalibrationCommand(Tankbuch& book, std::string_view tankName, std::int64_t now,
                                     bool decimalPoint = false);

// The line for the tank's reading at that time, just stored, where it is
// the first after a delivery with a reading shortly before it; empty
// otherwise. Reads the whole log only where a delivery lies within 48
// hours before the reading.
std::string CompletedDeliveryLine(Tankbuch& book, std::int64_t tankId, std::int64_t readingTime, std::int64_t now,
                                  bool decimalPoint = false);

} // namespace pegulon
