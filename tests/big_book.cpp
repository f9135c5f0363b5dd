// SPDX-License-Identifier: GPL-3.0-or-later
// A Tankbuch of many readings, quickly: the tank through the Tankbuch itself,
// the readings inserted straight into its file in one transaction, hourly up
// to an hour ago, with a priced delivery each autumn.
// Usage: big_book FILE COUNT

#include "tankbuch/tankbuch.h"
#include "tankbuch/time_text.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace pegulon;

// Fills a new store in two stages: Tankbuch makes the file and the tank, then plain SQLite
// statements add hourly readings under that tank's id. The exit status is 2 for a wrong call, 1
// for a failure and 0 once the commit has succeeded.
int main(int argc, char* argv[])
{
  if (argc != 3)
    return 2;
  const std::string path = argv[1];
  const long count = std::atol(argv[2]);
  std::int64_t tankId = 0;
  {
    // The inner block ends the Tankbuch's hold on the file before SQLite opens it a second time;
    // only the tank's id is carried out.
    OpenOutcome opened = Tankbuch::Open(path);
    if (!opened.book)
      return 1;
    const Saved tank = opened.book->SaveTank(TankInput{.name = "Heizöl",
                                                       .shape = TankShape{.diameter = 2.0, .length = 6.25},
                                                       .reserveLitres = std::nullopt,
                                                       .energyKwhPerLitre = HeatingOilKwhPerLitre,
                                                       .forecast = {}});
    if (!tank.saved)
      return 1;
    tankId = tank.id;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
    return 1;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* reading = nullptr;
  sqlite3_stmt* delivery = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO readings (tank_id, time_utc, height_cm, from_top, note, chart_id) "
                     "VALUES (?1, ?2, ?3, 0, ?4, NULL)",
                     -1, &reading, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO deliveries (tank_id, time_utc, litres, price_per_100_l, note) "
                     "VALUES (?1, ?2, 12000, 95.5, '')",
                     -1, &delivery, nullptr);
  // The last reading has i = count - 1 and so lies at now minus 3600 s, which keeps every time in
  // the past.
  const std::int64_t start = NowUtc() - count * 3600;
  for (long i = 0; i < count; ++i) {
    // 8760 is 365 × 24, so the pattern repeats after 365 days whatever the calendar says. With a
    // count of 10000 there is one delivery, at i = 8760; with 100000 there are eleven.
    const long hourOfYear = i % 8760;
    const std::int64_t time = start + std::int64_t{i} * 3600;
    if (hourOfYear == 0 && i > 0) {
      sqlite3_bind_int64(delivery, 1, tankId);
      // One minute before the reading that shows the tank full again, so that the delivery stands
      // between the low reading and the high one.
      sqlite3_bind_int64(delivery, 2, time - 60);
      sqlite3_step(delivery);
      sqlite3_reset(delivery);
    }
    // Full each autumn, down to a fifth by the next.
    const double height = 190.0 - 150.0 * static_cast<double>(hourOfYear) / 8760.0;
    sqlite3_bind_int64(reading, 1, tankId);
    sqlite3_bind_int64(reading, 2, time);
    sqlite3_bind_double(reading, 3, height);
    // Every hundredth note holds quotes, a semicolon and an umlaut, which a listing must quote or
    // escape. Both texts are literals, so SQLite may keep the pointer without a copy.
    sqlite3_bind_text(reading, 4, i % 100 == 0 ? "Sensor \"A\"; geprüft" : "", -1, SQLITE_STATIC);
    if (sqlite3_step(reading) != SQLITE_DONE)
      return 1;
    sqlite3_reset(reading);
  }
  // Both statements must be finalized before sqlite3_close, which refuses to close a connection
  // that still has some.
  sqlite3_finalize(reading);
  sqlite3_finalize(delivery);
  const int committed = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return committed == SQLITE_OK ? 0 : 1;
}
