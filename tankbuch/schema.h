// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct sqlite3;

// The tables of the Tankbuch and the steps that bring an older file up to
// date. The version is kept in PRAGMA user_version, the file's kind in
// PRAGMA application_id so that a foreign database is recognised.

namespace pegulon {

inline constexpr int TankbuchSchemaVersion = 7;
inline constexpr int TankbuchApplicationId = 0x50474C42; // "PGLB"

// Runs every step after version from, inside the caller's transaction, and
// stamps the file with the current version; the SQLite result code.
int MigrateSchema(sqlite3* db, int from);

} // namespace pegulon
