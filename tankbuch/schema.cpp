// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/schema.h"

#include "tankbuch/sqlite_statement.h"
#include "tankbuch/topic_id.h"

#include <sqlite3.h>

#include <array>
#include <string>

namespace pegulon {

namespace {

// Step n brings a file of version n to version n + 1. Steps are only ever
// added at the end: a file written by an older Pegulon runs the rest.
constexpr std::array<const char*, TankbuchSchemaVersion> Steps = {
    // 1: tanks, readings and deliveries
    "CREATE TABLE tanks ("
    "  id INTEGER PRIMARY KEY,"
    "  name TEXT NOT NULL UNIQUE,"
    "  diameter_m REAL NOT NULL,"
    "  length_m REAL NOT NULL,"
    "  ends TEXT NOT NULL,"
    "  reserve_l REAL);"
    "CREATE TABLE readings ("
    "  id INTEGER PRIMARY KEY,"
    "  tank_id INTEGER NOT NULL REFERENCES tanks(id),"
    "  time_utc INTEGER NOT NULL,"
    "  height_cm REAL NOT NULL,"
    "  from_top INTEGER NOT NULL DEFAULT 0,"
    "  note TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX readings_in_time ON readings(tank_id, time_utc);"
    "CREATE TABLE deliveries ("
    "  id INTEGER PRIMARY KEY,"
    "  tank_id INTEGER NOT NULL REFERENCES tanks(id),"
    "  time_utc INTEGER NOT NULL,"
    "  litres REAL NOT NULL,"
    "  price_per_100_l REAL,"
    "  note TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX deliveries_in_time ON deliveries(tank_id, time_utc);",
    // 2: the energy content of what the tank holds, for kWh
    "ALTER TABLE tanks ADD COLUMN energy_kwh_per_l REAL;",
    // 3: what the forecast is told about the tank, and the degree days of its place
    "ALTER TABLE tanks ADD COLUMN tank_use TEXT NOT NULL DEFAULT 'heizung';"
    "ALTER TABLE tanks ADD COLUMN hot_water_percent REAL NOT NULL DEFAULT 15;"
    "ALTER TABLE tanks ADD COLUMN lead_time_days INTEGER NOT NULL DEFAULT 14;"
    "CREATE TABLE degree_days ("
    "  tank_id INTEGER NOT NULL REFERENCES tanks(id),"
    "  period TEXT NOT NULL,"
    "  degree_days REAL NOT NULL,"
    "  PRIMARY KEY (tank_id, period));",
    // 4: upright tanks and spheres, linked tanks, and the maker's chart in
    // versions, each reading naming the one it was entered with
    "CREATE TABLE tank_charts ("
    "  id INTEGER PRIMARY KEY,"
    "  tank_id INTEGER NOT NULL REFERENCES tanks(id),"
    "  source TEXT NOT NULL,"
    "  tank_count INTEGER NOT NULL);"
    "CREATE TABLE tank_chart_rows ("
    "  chart_id INTEGER NOT NULL REFERENCES tank_charts(id),"
    "  height_cm REAL NOT NULL,"
    "  litres REAL NOT NULL,"
    "  PRIMARY KEY (chart_id, height_cm)) WITHOUT ROWID;"
    "ALTER TABLE tanks ADD COLUMN form TEXT NOT NULL DEFAULT 'liegend';"
    "ALTER TABLE tanks ADD COLUMN tank_count INTEGER NOT NULL DEFAULT 1;"
    "ALTER TABLE tanks ADD COLUMN chart_id INTEGER REFERENCES tank_charts(id);"
    "ALTER TABLE readings ADD COLUMN chart_id INTEGER REFERENCES tank_charts(id);",
    // 5: the descriptions a calibration from deliveries replaced, newest
    // last, with the one it stored, so that it can be taken back
    "CREATE TABLE tank_calibrations ("
    "  id INTEGER PRIMARY KEY,"
    "  tank_id INTEGER NOT NULL REFERENCES tanks(id),"
    "  time_utc INTEGER NOT NULL,"
    "  diameter_m REAL NOT NULL,"
    "  length_m REAL NOT NULL,"
    "  chart_id INTEGER REFERENCES tank_charts(id),"
    "  applied_diameter_m REAL NOT NULL,"
    "  applied_length_m REAL NOT NULL,"
    "  applied_chart_id INTEGER REFERENCES tank_charts(id));",
    // 6: the id a tank's topics and Home Assistant's entities carry, kept
    // as it was first published; the tanks made before get the ids that
    // they were published with (filled in by FillFirstTopicIds)
    "ALTER TABLE tanks ADD COLUMN topic_id TEXT NOT NULL DEFAULT '';",
    // 7: the reminders to order the notification service took, one per
    // tank and order day
    "CREATE TABLE order_reminders ("
    "  tank_id INTEGER NOT NULL REFERENCES tanks(id),"
    "  order_day TEXT NOT NULL,"
    "  sent_utc INTEGER NOT NULL,"
    "  PRIMARY KEY (tank_id, order_day)) WITHOUT ROWID;"};

int FillFirstTopicIds(sqlite3* db)
{
  sqlite::Statement tanks(db, "SELECT id, name FROM tanks WHERE topic_id = ''");
  sqlite::Statement update(db, "UPDATE tanks SET topic_id = ?1 WHERE id = ?2");
  int code = SQLITE_OK;
  while ((code = tanks.Step()) == SQLITE_ROW) {
    update.Bind(1, FirstTopicId(tanks.Text(1)));
    update.Bind(2, tanks.Integer(0));
    if (const int written = update.Step(); written != SQLITE_DONE)
      return written;
    update.Reset();
  }
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

} // namespace

int MigrateSchema(sqlite3* db, int from)
{
  for (int step = from; step < TankbuchSchemaVersion; ++step) {
    if (const int code = sqlite::Execute(db, Steps[static_cast<std::size_t>(step)]); code != SQLITE_OK)
      return code;
    if (const int code = step == 5 ? FillFirstTopicIds(db) : SQLITE_OK; code != SQLITE_OK)
      return code;
  }
  // PRAGMA takes no bound values; both numbers are this program's constants.
  const std::string stamp = "PRAGMA application_id = " + std::to_string(TankbuchApplicationId) +
                            "; PRAGMA user_version = " + std::to_string(TankbuchSchemaVersion) + ";";
  return sqlite::Execute(db, stamp.c_str());
}

} // namespace pegulon
