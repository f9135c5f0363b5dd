// SPDX-License-Identifier: GPL-3.0-or-later
// The tanks: saved, found by name or id, read back with their current
// chart and checked, and deleted with everything that belongs to them.
#include "tankbuch/tankbuch.h"

#include "tankbuch/entry_checks.h"
#include "tankbuch/tankbuch_internal.h"
#include "tankbuch/topic_id.h"
#include "text/outside_text.h"

#include <algorithm>
#include <optional>

namespace pegulon {

using namespace tankbuch_internal;

namespace {

// Moves tanks between their rows and TankRecord or TankInput. Every read goes through this
// function, which turns names back into values, loads the current chart and applies the check that
// saving uses, so a row that fails it comes back as an error and not as a tank. Saving updates by
// name, inserts where no row matched, and then settles the chart, all in one transaction. The
// column numbers used here follow the order of TankColumns.
std::optional<TankRecord> TankFromRow(sqlite3* db, const Statement& row, std::string& error)
{
  const std::string endsName = row.Text(4);
  const EndsParse ends = EndsFromName(endsName);
  const std::string formName = row.Text(10);
  const std::optional<TankForm> form = FormFromName(formName);
  // The fallback values only complete the record; an unknown use, end or form is refused below,
  // where the messages need the name. The count is clamped before it is narrowed: 4294967297 would
  // otherwise become 1 in a 32-bit int, but now becomes MaxTankCount + 1 and stays out of range.
  TankRecord tank{
      .id = row.Integer(0),
      .name = row.Text(1),
      .shape = TankShape{.form = form.value_or(TankForm::Lying),
                         .diameter = row.Real(2),
                         .length = row.Real(3),
                         .ends = ends.ends.value_or(FlatEnds),
                         .count = static_cast<int>(std::clamp<std::int64_t>(row.Integer(11), 0, MaxTankCount + 1))},
      .reserveLitres = row.OptionalReal(5),
      .energyKwhPerLitre = row.OptionalReal(6),
      .forecast = ForecastSettings{.use = UseFromName(row.Text(7)).value_or(TankUse::Heating),
                                   .hotWaterPercent = row.Real(8),
                                   .leadTimeDays = static_cast<int>(row.Integer(9))}};
  tank.topicId = row.Text(13);
  if (!UseFromName(row.Text(7))) {
    error = "Der Tank " + QuotedText(tank.name) + " hat im Tankbuch eine unbekannte Nutzung " +
            QuotedText(row.Text(7)) + ".";
    return std::nullopt;
  }
  if (!ends.ends) {
    error = "Der Tank " + QuotedText(tank.name) + " hat im Tankbuch unbekannte Böden " + QuotedText(endsName) + ".";
    return std::nullopt;
  }
  if (!form) {
    error = "Der Tank " + QuotedText(tank.name) + " hat im Tankbuch eine unbekannte Form " + QuotedText(formName) + ".";
    return std::nullopt;
  }
  if (const std::int64_t chartId = row.Integer(12); chartId != 0) {
    int code = SQLITE_OK;
    tank.chart = ChartById(db, chartId, code);
    // No chart has two causes: with an error code the read failed, with SQLITE_OK the version is
    // gone.
    if (!tank.chart) {
      error = code != SQLITE_OK ? ReadFailure(db, code)
                                : "Der Tank " + QuotedText(tank.name) + " hat im Tankbuch keine Peiltabelle mehr.";
      return std::nullopt;
    }
  }
  const std::string wrong = CheckTank(TankInput{.name = tank.name,
                                                .shape = tank.shape,
                                                .reserveLitres = tank.reserveLitres,
                                                .energyKwhPerLitre = tank.energyKwhPerLitre,
                                                .forecast = tank.forecast,
                                                .chart = tank.chart});
  if (!wrong.empty()) {
    error = "Der Tank " + QuotedText(tank.name) + " ist im Tankbuch ungültig gespeichert: " + wrong;
    return std::nullopt;
  }
  return tank;
}

// TankFromRow reads these columns by position, from id at 0 to topic_id at 13, so a new column
// belongs at the end. The trailing space lets callers append their WHERE or ORDER BY.
constexpr const char* TankColumns =
    "SELECT id, name, diameter_m, length_m, ends, reserve_l, energy_kwh_per_l, tank_use, hot_water_percent, "
    "lead_time_days, form, tank_count, chart_id, topic_id FROM tanks ";

// A tank of the maker's chart keeps no measures of its own.
void BindTank(Statement& statement, const TankInput& tank)
{
  // Both statements in SaveTank number these parameters alike: 6 is the name to match in the
  // UPDATE and the name to store in the INSERT. Only the INSERT has a twelfth, which it binds
  // itself.
  const bool measured = !tank.chart;
  statement.Bind(1, measured ? tank.shape.diameter : 0.0);
  statement.Bind(2, measured ? tank.shape.length : 0.0);
  statement.Bind(3, EndsName(measured ? tank.shape.ends : FlatEnds));
  statement.Bind(4, tank.reserveLitres);
  statement.Bind(5, tank.energyKwhPerLitre);
  statement.Bind(6, tank.name);
  statement.Bind(7, std::string(UseName(tank.forecast.use)));
  statement.Bind(8, tank.forecast.hotWaterPercent);
  statement.Bind(9, std::int64_t{tank.forecast.leadTimeDays});
  statement.Bind(10, FormName(measured ? tank.shape.form : TankForm::Lying));
  // Stored with a chart as well, unlike the measures above.
  statement.Bind(11, std::int64_t{tank.shape.count});
}

// The one tank the query gives; missing says why there is none.
Fetched<TankRecord> OneTank(sqlite3* db, Statement& query, std::string missing)
{
  // SQLITE_DONE on the first step means that no row matched, which is kept apart from a failed
  // read.
  const int code = query.Step();
  if (code == SQLITE_DONE)
    return Fetched<TankRecord>::Failed(std::move(missing));
  if (code != SQLITE_ROW)
    return Fetched<TankRecord>::Failed(ReadFailure(db, code));
  std::string error;
  std::optional<TankRecord> tank = TankFromRow(db, query, error);
  if (!tank)
    return Fetched<TankRecord>::Failed(error);
  return {.value = std::move(tank), .error = {}};
}

} // namespace

// The name decides between changing and adding: a tank saved under a name not yet in the table
// becomes a new tank, and the old one stays as it was.
Saved Tankbuch::SaveTank(const TankInput& tank)
{
  if (std::string wrong = CheckTank(tank); !wrong.empty())
    return Failed(std::move(wrong));
  return Change([&]() {
    Statement update(db_, "UPDATE tanks SET diameter_m = ?1, length_m = ?2, ends = ?3, reserve_l = ?4, "
                          "energy_kwh_per_l = ?5, tank_use = ?7, hot_water_percent = ?8, lead_time_days = ?9, "
                          "form = ?10, tank_count = ?11 WHERE name = ?6");
    BindTank(update, tank);
    if (const int code = update.Step(); code != SQLITE_DONE)
      return Failed(WriteFailure(db_, code));
    std::int64_t id = 0;
    // SQLite counts the rows an UPDATE matched, even where the values stay the same, so 0 means
    // that no tank has this name. The count must be read before another statement changes rows.
    if (sqlite3_changes(db_) == 0) {
      // Two tanks on one topic would take turns in each other's state.
      const std::string topicId = TopicId(tank.name);
      Statement same(db_, "SELECT name FROM tanks WHERE topic_id = ?1");
      same.Bind(1, topicId);
      if (const int code = same.Step(); code == SQLITE_ROW)
        return Failed("Der Tank " + QuotedText(tank.name) + " bekäme für MQTT und Home Assistant dieselbe Kennung " +
                      QuotedText(topicId) + " wie der Tank " + QuotedText(same.Text(0)) +
                      "; bitte einen anderen Namen wählen.");
      else if (code != SQLITE_DONE)
        return Failed(WriteFailure(db_, code));
      Statement insert(db_, "INSERT INTO tanks (diameter_m, length_m, ends, reserve_l, energy_kwh_per_l, name, "
                            "tank_use, hot_water_percent, lead_time_days, form, tank_count, topic_id) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
      BindTank(insert, tank);
      // Set on insert only; the UPDATE leaves it out, so a tank keeps the id it was first given.
      insert.Bind(12, topicId);
      if (const int code = insert.Step(); code != SQLITE_DONE)
        return Failed(WriteFailure(db_, code));
      // Taken before KeepChart, which may insert rows of its own and so move the last row id.
      id = sqlite3_last_insert_rowid(db_);
    } else {
      // An UPDATE yields no row id, and the last inserted one would belong to some earlier insert.
      Statement find(db_, "SELECT id FROM tanks WHERE name = ?1");
      find.Bind(1, tank.name);
      if (const int code = find.Step(); code != SQLITE_ROW)
        return Failed(WriteFailure(db_, code));
      id = find.Integer(0);
    }
    // Needs the tank's id and so comes last; if it fails, the tank's row is rolled back with it.
    if (const int code = KeepChart(db_, id, tank.chart); code != SQLITE_OK)
      return Failed(WriteFailure(db_, code));
    return Done(id);
  });
}

// SQLite changes this number when another connection commits to the file, not for commits made
// through db_. Only a comparison of two values from this same connection means something; -1
// stands for a failed query.
std::int64_t Tankbuch::OthersChanges()
{
  Statement query(db_, "PRAGMA data_version");
  return query.Step() == SQLITE_ROW ? query.Integer(0) : -1;
}

Fetched<std::vector<TankRecord>> Tankbuch::Tanks()
{
  Statement query(db_, std::string(TankColumns) + "ORDER BY id");
  std::vector<TankRecord> tanks;
  int code = SQLITE_OK;
  while ((code = query.Step()) == SQLITE_ROW) {
    std::string error;
    std::optional<TankRecord> tank = TankFromRow(db_, query, error);
    // One tank that cannot be read fails the whole list, so a caller never takes a shortened list
    // for a complete one.
    if (!tank)
      return Fetched<std::vector<TankRecord>>::Failed(error);
    tanks.push_back(std::move(*tank));
  }
  if (code != SQLITE_DONE)
    return Fetched<std::vector<TankRecord>>::Failed(ReadFailure(db_, code));
  return {.value = std::move(tanks), .error = {}};
}

// An empty name asks for the tank with the lowest id; the query then has no parameter, so nothing
// is bound.
Fetched<TankRecord> Tankbuch::FindTank(std::string_view name)
{
  Statement query(db_, std::string(TankColumns) + (name.empty() ? "ORDER BY id LIMIT 1" : "WHERE name = ?1"));
  if (!name.empty())
    query.Bind(1, name);
  return OneTank(db_, query,
                 name.empty() ? std::string("Im Tankbuch ist noch kein Tank angelegt.")
                              : "Im Tankbuch gibt es keinen Tank " + QuotedText(name) + ".");
}

// Opens no transaction of its own, so it can run inside Change and LoadParts and sees the same
// state as their other statements.
Fetched<TankRecord> Tankbuch::TankById(std::int64_t tankId)
{
  Statement query(db_, std::string(TankColumns) + "WHERE id = ?1");
  query.Bind(1, tankId);
  return OneTank(db_, query, "Diesen Tank gibt es im Tankbuch nicht mehr.");
}

// The chart rows go before the charts because their subquery finds them through tank_charts. If
// one step fails, Change rolls back all the earlier ones.
Saved Tankbuch::DeleteTank(std::int64_t tankId)
{
  return Change([&]() {
    // What refers to the tank or its charts goes first.
    for (const char* sql :
         {"UPDATE tanks SET chart_id = NULL WHERE id = ?1", "DELETE FROM readings WHERE tank_id = ?1",
          "DELETE FROM deliveries WHERE tank_id = ?1", "DELETE FROM degree_days WHERE tank_id = ?1",
          "DELETE FROM tank_calibrations WHERE tank_id = ?1", "DELETE FROM order_reminders WHERE tank_id = ?1",
          "DELETE FROM tank_chart_rows WHERE chart_id IN (SELECT id FROM tank_charts WHERE tank_id = ?1)",
          "DELETE FROM tank_charts WHERE tank_id = ?1"}) {
      Statement erase(db_, sql);
      erase.Bind(1, tankId);
      if (const int code = erase.Step(); code != SQLITE_DONE)
        return Failed(WriteFailure(db_, code));
    }
    // For an id without a tank this is the refusal, and the transaction is rolled back.
    return DeleteEntry(db_, "tanks", tankId, "Diesen Tank gibt es im Tankbuch nicht mehr.");
  });
}

} // namespace pegulon
