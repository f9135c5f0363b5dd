// SPDX-License-Identifier: GPL-3.0-or-later
// A calibration from deliveries stored as the tank's description, and taken
// back. Unlike a new chart version, which keeps each reading with the
// version it was entered with, the tank has not changed: its description
// was wrong, so every reading follows the new one.
#include "tankbuch/tankbuch.h"

#include "tankbuch/entry_checks.h"
#include "tankbuch/tankbuch_internal.h"

#include <optional>
#include <utility>

namespace pegulon {

using namespace tankbuch_internal;

namespace {

// Swaps a tank's measures or chart version for calibrated ones and can undo that, newest
// calibration first. Each calibration leaves a tank_calibrations row with two descriptions: the
// one before, to restore, and the one applied, to recognise the tank by. Both directions first
// compare the tank's current row with the description they expect, and only then write, all within
// one Change. For a charted tank the readings' chart_id moves along with the tank's.
struct StoredDescription {
  double diameter = 0.0;
  double length = 0.0;
  std::int64_t chartId = 0; // 0: the measures
};

// Compares without a tolerance: SQLite stores a double in full, so a value reads back bit for bit,
// and even the smallest difference means the tank was described anew.
bool Same(const StoredDescription& a, const StoredDescription& b)
{
  return a.diameter == b.diameter && a.length == b.length && a.chartId == b.chartId;
}

std::optional<StoredDescription> Described(sqlite3* db, std::int64_t tankId, int& code)
{
  Statement query(db, "SELECT diameter_m, length_m, chart_id FROM tanks WHERE id = ?1");
  query.Bind(1, tankId);
  code = query.Step();
  if (code != SQLITE_ROW)
    return std::nullopt;
  code = SQLITE_OK;
  // A tank without a chart has NULL in chart_id, which reads as 0 here; the writes below turn 0
  // back into NULL.
  return StoredDescription{.diameter = query.Real(0), .length = query.Real(1), .chartId = query.Integer(2)};
}

// As the tanks table keeps it: a tank of the maker's chart keeps no measures.
StoredDescription AsStored(const TankShape& shape, const std::optional<StoredChart>& chart)
{
  // The chart wins over the shape: chart version 7 gives {0, 0, 7} whatever measures the shape
  // carries, while a shape of 1.5 by 4 without a chart gives {1.5, 4, 0}. Without these zeros Same
  // would find a difference in measures that the table does not hold.
  if (chart)
    return {.diameter = 0.0, .length = 0.0, .chartId = chart->id};
  return {.diameter = shape.diameter, .length = shape.length, .chartId = 0};
}

// Points the tank's readings of one chart version at another, with 0 for none on either side.
// Readings of other, older versions stay with theirs. It needs the caller's transaction, since the
// tank's own chart_id is written separately.
int MoveReadings(sqlite3* db, std::int64_t tankId, std::int64_t from, std::int64_t to)
{
  if (from == to)
    return SQLITE_OK;
  // IS rather than =, because chart_id = NULL matches no row in SQL, and readings without a chart
  // would be passed over.
  Statement move(db, "UPDATE readings SET chart_id = ?1 WHERE tank_id = ?2 AND chart_id IS ?3");
  move.Bind(1, to == 0 ? std::nullopt : std::optional<std::int64_t>(to));
  move.Bind(2, tankId);
  move.Bind(3, from == 0 ? std::nullopt : std::optional<std::int64_t>(from));
  const int code = move.Step();
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

constexpr const char* Changed = "Der Tank wurde seit der Kalibrierung anders beschrieben; nichts wurde geändert.";

} // namespace

// What can be judged from the arguments alone is refused before Change, so no transaction is begun
// for it. Inside, the order matters: compare the tank with `from`, write the new description, move
// the readings, and last record both descriptions, when the new chart's id is known.
Saved Tankbuch::ApplyCalibration(const TankRecord& from, const TankShape& shape,
                                 const std::optional<StoredChart>& chart, std::int64_t now)
{
  TankInput fitted{.name = from.name,
                   .shape = shape,
                   .reserveLitres = from.reserveLitres,
                   .energyKwhPerLitre = from.energyKwhPerLitre,
                   .forecast = from.forecast,
                   .chart = chart};
  if (std::string wrong = CheckTank(fitted); !wrong.empty())
    return Failed(std::move(wrong));
  // A calibration row has columns for the measures and the chart id only, so a change of form,
  // ends or count could not be taken back from it.
  if (chart.has_value() != from.chart.has_value() || shape.form != from.shape.form || shape.ends != from.shape.ends ||
      shape.count != from.shape.count)
    return Failed("Eine Kalibrierung ändert nur die Maße oder die Tabelle, nicht die Form des Tanks.");
  return Change([&]() {
    int code = SQLITE_OK;
    const std::optional<StoredDescription> described = Described(db_, from.id, code);
    if (!described)
      return Failed(code == SQLITE_OK ? std::string("Diesen Tank gibt es im Tankbuch nicht mehr.")
                                      : WriteFailure(db_, code));
    // `from` was read before this transaction, and another connection may have changed the tank
    // since; comparing here leaves no gap between the check and the write.
    const StoredDescription before = AsStored(from.shape, from.chart);
    if (!Same(*described, before))
      return Failed("Der Tank wurde inzwischen anders beschrieben; die Kalibrierung passt nicht mehr zu ihm. Nichts "
                    "wurde geändert.");
    StoredDescription applied = AsStored(shape, std::nullopt);
    if (chart) {
      // A new version of the chart, which every reading of the old one takes.
      if (code = KeepChart(db_, from.id, chart); code != SQLITE_OK)
        return Failed(WriteFailure(db_, code));
      // Read back because KeepChart reports only a result code, not which version the tank now
      // has.
      const std::optional<StoredDescription> stored = Described(db_, from.id, code);
      if (!stored)
        return Failed(WriteFailure(db_, code));
      applied = *stored;
      // KeepChart reuses the current version when rows and count are equal, so version 7 comes
      // back as 7. Recording that would be harmful: taking it back deletes the applied version,
      // which would also be the one restored.
      if (applied.chartId == before.chartId)
        return Failed("Die angepasste Tabelle ist dieselbe wie die des Tanks; nichts wurde geändert.");
      if (code = MoveReadings(db_, from.id, before.chartId, applied.chartId); code != SQLITE_OK)
        return Failed(WriteFailure(db_, code));
    } else {
      // No readings are moved in this branch: measures have no version id that a reading could
      // point at.
      Statement update(db_, "UPDATE tanks SET diameter_m = ?1, length_m = ?2 WHERE id = ?3");
      update.Bind(1, applied.diameter);
      update.Bind(2, applied.length);
      update.Bind(3, from.id);
      if (code = update.Step(); code != SQLITE_DONE)
        return Failed(WriteFailure(db_, code));
    }
    // The applied description is kept beside the earlier one so that TakeBackCalibration can tell
    // whether the tank was changed in between.
    Statement keep(db_, "INSERT INTO tank_calibrations (tank_id, time_utc, diameter_m, length_m, chart_id, "
                        "applied_diameter_m, applied_length_m, applied_chart_id) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    keep.Bind(1, from.id);
    keep.Bind(2, now);
    keep.Bind(3, before.diameter);
    keep.Bind(4, before.length);
    keep.Bind(5, before.chartId == 0 ? std::nullopt : std::optional<std::int64_t>(before.chartId));
    keep.Bind(6, applied.diameter);
    keep.Bind(7, applied.length);
    keep.Bind(8, applied.chartId == 0 ? std::nullopt : std::optional<std::int64_t>(applied.chartId));
    if (code = keep.Step(); code != SQLITE_DONE)
      return Failed(WriteFailure(db_, code));
    return Done(from.id);
  });
}

// Undoes one calibration per call. With chart 4 calibrated to 7 and then to 9, the first call
// finds 9, restores 7 and deletes version 9; the second restores 4 and deletes 7.
Saved Tankbuch::TakeBackCalibration(std::int64_t tankId)
{
  return Change([&]() {
    Statement last(db_, "SELECT id, diameter_m, length_m, chart_id, applied_diameter_m, applied_length_m, "
                        "applied_chart_id FROM tank_calibrations WHERE tank_id = ?1 ORDER BY id DESC LIMIT 1");
    last.Bind(1, tankId);
    int code = last.Step();
    if (code == SQLITE_DONE)
      return Failed("Dieser Tank hat keine Kalibrierung, die sich zurücknehmen ließe.");
    if (code != SQLITE_ROW)
      return Failed(WriteFailure(db_, code));
    const std::int64_t id = last.Integer(0);
    const StoredDescription before{.diameter = last.Real(1), .length = last.Real(2), .chartId = last.Integer(3)};
    const StoredDescription applied{.diameter = last.Real(4), .length = last.Real(5), .chartId = last.Integer(6)};
    const std::optional<StoredDescription> current = Described(db_, tankId, code);
    if (!current)
      return Failed(WriteFailure(db_, code));
    // Must come before the first write: a description entered after the calibration would
    // otherwise be overwritten by the older one.
    if (!Same(*current, applied))
      return Failed(Changed);
    Statement update(db_, "UPDATE tanks SET diameter_m = ?1, length_m = ?2, chart_id = ?3 WHERE id = ?4");
    update.Bind(1, before.diameter);
    update.Bind(2, before.length);
    update.Bind(3, before.chartId == 0 ? std::nullopt : std::optional<std::int64_t>(before.chartId));
    update.Bind(4, tankId);
    if (code = update.Step(); code != SQLITE_DONE)
      return Failed(WriteFailure(db_, code));
    // Readings entered since the calibration carry the applied version too and move as well. This
    // has to precede the deletions below, or they would be left pointing at a chart that is gone.
    if (code = MoveReadings(db_, tankId, applied.chartId, before.chartId); code != SQLITE_OK)
      return Failed(WriteFailure(db_, code));
    // The calibrated version is no one's any more.
    const std::pair<const char*, std::int64_t> erasures[] = {
        {"DELETE FROM tank_calibrations WHERE id = ?1", id},
        {"DELETE FROM tank_chart_rows WHERE chart_id = ?1", applied.chartId},
        {"DELETE FROM tank_charts WHERE id = ?1", applied.chartId}};
    // Chart rows go before the chart they belong to. For a calibration of measures the chart id is
    // 0, which matches no row, and a DELETE that finds nothing still ends with SQLITE_DONE.
    for (const auto& [sql, key] : erasures) {
      Statement erase(db_, sql);
      erase.Bind(1, key);
      if (code = erase.Step(); code != SQLITE_DONE)
        return Failed(WriteFailure(db_, code));
    }
    return Done(tankId);
  });
}

// count(*) yields one row even for an unknown tank, with 0 in it, so any result but SQLITE_ROW is
// a read failure. A calibration counted here can still be refused by TakeBackCalibration if the
// tank was described anew.
Fetched<int> Tankbuch::Calibrations(std::int64_t tankId)
{
  Statement count(db_, "SELECT count(*) FROM tank_calibrations WHERE tank_id = ?1");
  count.Bind(1, tankId);
  if (const int code = count.Step(); code != SQLITE_ROW)
    return Fetched<int>::Failed(ReadFailure(db_, code));
  return {.value = static_cast<int>(count.Integer(0)), .error = {}};
}

} // namespace pegulon
