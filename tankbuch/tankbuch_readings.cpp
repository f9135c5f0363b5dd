// SPDX-License-Identifier: GPL-3.0-or-later
// The readings of a tank's fill height: added, changed and deleted, each
// judged by the version of the chart it was entered with.
#include "tankbuch/tankbuch.h"

#include "tankbuch/entry_checks.h"
#include "tankbuch/report_numbers.h"
#include "tankbuch/tankbuch_internal.h"

#include <optional>

namespace pegulon {

using namespace tankbuch_internal;

namespace tankbuch_internal {

// Each change takes the same path: the note is cleaned, then inside the write transaction of
// Change the tank is read, the reading is checked against it, and the row is written last. A
// failure returned anywhere on that path makes Change roll back. Adding also looks for a reading
// at the same time, while changing first swaps in the chart version the reading names.
ReadingInput CleanReading(ReadingInput reading)
{
  reading.note = OneLineNote(reading.note);
  return reading;
}

// Runs inside the caller's transaction. A finished insert steps to SQLITE_DONE, which is turned
// into SQLITE_OK so that callers compare with one success code.
int InsertReading(sqlite3* db, const TankRecord& tank, const ReadingInput& reading)
{
  Statement insert(db, "INSERT INTO readings (tank_id, time_utc, height_cm, from_top, note, chart_id) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  insert.Bind(1, tank.id);
  insert.Bind(6, tank.chart ? std::optional<std::int64_t>(tank.chart->id) : std::nullopt);
  insert.Bind(2, reading.timeUtc);
  insert.Bind(3, reading.heightCm);
  insert.Bind(4, std::int64_t{reading.fromTop ? 1 : 0});
  insert.Bind(5, reading.note);
  const int code = insert.Step();
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

} // namespace tankbuch_internal

namespace {

// Finding a row and finding none both leave code at SQLITE_OK; they differ by the id, which stays
// 0 where the time is free. Other codes are passed on as the error.
SameTime ReadingAtTime(sqlite3* db, std::int64_t tankId, const ReadingInput& reading, int& code)
{
  Statement query(db, "SELECT id, height_cm, from_top FROM readings WHERE tank_id = ?1 AND time_utc = ?2 LIMIT 1");
  query.Bind(1, tankId);
  query.Bind(2, reading.timeUtc);
  code = query.Step();
  if (code != SQLITE_ROW) {
    code = code == SQLITE_DONE ? SQLITE_OK : code;
    return {};
  }
  code = SQLITE_OK;
  const double height = query.Real(1);
  const bool fromTop = query.Integer(2) != 0;
  // The height counts together with its direction: 30 cm from the top is another value than a fill
  // height of 30 cm, and so is 30.5 cm.
  return {.id = query.Integer(0),
          .sameValue = height == reading.heightCm && fromTop == reading.fromTop,
          .value = (fromTop ? "Abstand von oben " : "Füllhöhe ") + FullText(height) + " cm"};
}

} // namespace

// The tank is read within the transaction, so the chart version stored with the reading is the one
// it was checked against.
Saved Tankbuch::AddReading(std::int64_t tankId, const ReadingInput& reading, std::int64_t now)
{
  const ReadingInput clean = CleanReading(reading);
  return Change([&]() {
    const Fetched<TankRecord> tank = TankById(tankId);
    if (!tank)
      return Failed(tank.error);
    if (std::string wrong = CheckReading(clean, *tank.value, now); !wrong.empty())
      return Failed(std::move(wrong));
    int found = SQLITE_OK;
    const SameTime there = ReadingAtTime(db_, tankId, clean, found);
    if (std::optional<Saved> taken = AtTakenTime(db_, there, found, clean.timeUtc, "eine Peilung"))
      return *taken;
    if (const int code = InsertReading(db_, *tank.value, clean); code != SQLITE_OK)
      return Failed(WriteFailure(db_, code));
    return Done(sqlite3_last_insert_rowid(db_));
  });
}

Saved Tankbuch::ChangeReading(std::int64_t readingId, const ReadingInput& reading, std::int64_t now)
{
  const ReadingInput clean = CleanReading(reading);
  return Change([&]() {
    Fetched<TankRecord> tank = OwnerTank("readings", readingId, "Diese Peilung gibt es im Tankbuch nicht mehr.");
    if (!tank)
      return Failed(tank.error);
    // A reading keeps the version of the chart it was entered with, and is
    // judged by that version when changed.
    Statement version(db_, "SELECT chart_id FROM readings WHERE id = ?1");
    version.Bind(1, readingId);
    if (const int code = version.Step(); code != SQLITE_ROW)
      return Failed(WriteFailure(db_, code));
    // With version 3 on the reading and 5 on the tank, version 3 is loaded. A tank that has no
    // chart now compares as 0, so version 3 is loaded there too.
    if (const std::int64_t chartId = version.Integer(0);
        chartId != 0 && chartId != tank.value->chart.value_or(StoredChart{}).id) {
      int code = SQLITE_OK;
      // Replaces the chart in this local copy only; the tank's row keeps its current version.
      tank.value->chart = ChartById(db_, chartId, code);
      if (code != SQLITE_OK)
        return Failed(WriteFailure(db_, code));
      if (!tank.value->chart)
        return Failed("Die Peiltabelle, mit der diese Peilung eingetragen wurde, fehlt im Tankbuch.");
    }
    if (std::string wrong = CheckReading(clean, *tank.value, now); !wrong.empty())
      return Failed(std::move(wrong));
    // chart_id is left out of the SET list, which is what keeps the reading on its version.
    Statement update(db_, "UPDATE readings SET time_utc = ?1, height_cm = ?2, from_top = ?3, note = ?4 WHERE id = ?5");
    update.Bind(1, clean.timeUtc);
    update.Bind(2, clean.heightCm);
    update.Bind(3, std::int64_t{clean.fromTop ? 1 : 0});
    update.Bind(4, clean.note);
    update.Bind(5, readingId);
    if (const int code = update.Step(); code != SQLITE_DONE)
      return Failed(WriteFailure(db_, code));
    return Done(readingId);
  });
}

Saved Tankbuch::DeleteReading(std::int64_t readingId)
{
  return Change(
      [&]() { return DeleteEntry(db_, "readings", readingId, "Diese Peilung gibt es im Tankbuch nicht mehr."); });
}

} // namespace pegulon
