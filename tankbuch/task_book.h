// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/tankbuch.h"

#include <string>

// How a task of the command line or the MQTT bridge comes to its Tankbuch.
// A file of its own, so that what needs only the default place (the main
// window) links no SQLite.

namespace pegulon {

// Whether a task only reads the Tankbuch or stores something in it.
enum class BookAccess { Reads, Writes };

// The Tankbuch of a task: namedFile (--buch-datei), or the default place
// where it is empty. Reading never changes a file: a missing one is refused,
// and so is one damaged or no Tankbuch. A file the user named is never
// moved, nor a missing folder above it made; only a task that writes puts
// a damaged or foreign file at the default place aside.
OpenOutcome OpenTaskBook(const std::string& namedFile, BookAccess access, Tankbuch::Use use);

} // namespace pegulon
