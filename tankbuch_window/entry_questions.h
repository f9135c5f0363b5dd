// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/book_commands.h"

#include <QString>

#include <cstdint>

// The questions the window asks before it stores an entry that does not
// look right; empty where there is nothing to ask. Whether an entry looks
// right is the Tankbuch's own judgement, the same the command line applies.

namespace pegulon {

// A delivery larger than the room the tank had at its time.
QString DeliveryQuestion(const LoadedLog& loaded, const DeliveryInput& delivery);

// A reading of more than the reading before it with no delivery between;
// loaded needs the readings before its time back to one with a content.
QString ReadingQuestion(const LoadedLog& loaded, const ReadingInput& reading, std::int64_t now);

// "Den Tank „Keller“ mit seinen 3 Einträgen löschen? …", said right for
// none and one entry; and what is said once it is gone, with the file that
// keeps its entries.
QString DeleteTankQuestion(const QString& name, int entries);
QString TankDeletedText(const QString& name, int entries, const QString& csvPath);

} // namespace pegulon
