// SPDX-License-Identifier: GPL-3.0-or-later
// The versions of a tank's maker's chart: read with their rows, and a new
// one stored only where the rows or the count changed.
#include "tankbuch/tankbuch.h"

#include "tankbuch/tankbuch_internal.h"

#include <algorithm>
#include <optional>

namespace pegulon {

using namespace tankbuch_internal;

namespace tankbuch_internal {

// Reads a chart version with its rows, and makes a given chart the tank's current one. Stored
// versions are not edited here: KeepChart loads the current one through ChartById, compares, and
// either keeps its id or inserts a new version before pointing the tank at it. From ChartById,
// nothing with SQLITE_OK means there is no such version, while nothing with another code means the
// read failed.
std::optional<StoredChart> ChartById(sqlite3* db, std::int64_t chartId, int& code)
{
  Statement version(db, "SELECT source, tank_count FROM tank_charts WHERE id = ?1");
  version.Bind(1, chartId);
  code = version.Step();
  if (code == SQLITE_DONE)
    code = SQLITE_OK;
  if (code != SQLITE_ROW)
    return std::nullopt;
  // Clamped before the cast so that a huge stored number cannot wrap into a plausible int: five
  // billion becomes MaxTankCount + 1, still above the maximum, and a negative count becomes 0.
  StoredChart stored{.id = chartId,
                     .source = version.Text(0),
                     .chart = {},
                     .count = static_cast<int>(std::clamp<std::int64_t>(version.Integer(1), 0, MaxTankCount + 1))};
  Statement rows(db, "SELECT height_cm, litres FROM tank_chart_rows WHERE chart_id = ?1 ORDER BY height_cm");
  rows.Bind(1, chartId);
  while ((code = rows.Step()) == SQLITE_ROW)
    stored.chart.rows.push_back({.height = rows.Real(0), .litres = rows.Real(1)});
  // A loop ended by an error has read only part of the table, which must not pass for the whole
  // chart.
  if (code != SQLITE_DONE)
    return std::nullopt;
  code = SQLITE_OK;
  return stored;
}

} // namespace tankbuch_internal

namespace {

// The tank's current version of its chart where it has one: 0 for none.
std::int64_t CurrentChartId(sqlite3* db, std::int64_t tankId, int& code)
{
  Statement query(db, "SELECT chart_id FROM tanks WHERE id = ?1");
  query.Bind(1, tankId);
  code = query.Step();
  if (code != SQLITE_ROW)
    return 0;
  code = SQLITE_OK;
  return query.Integer(0);
}

// Compares position by position and exactly. Stored rows come sorted by height, so the same rows
// given in another order count as a different chart.
bool SameRows(const chart::MakerChart& a, const chart::MakerChart& b)
{
  if (a.rows.size() != b.rows.size())
    return false;
  for (std::size_t i = 0; i < a.rows.size(); ++i)
    if (a.rows[i].height != b.rows[i].height || a.rows[i].litres != b.rows[i].litres)
      return false;
  return true;
}

} // namespace

namespace tankbuch_internal {

// Several statements without a transaction of their own: the caller's Change has to enclose them.
// An empty chart sets the tank's chart_id to NULL and leaves the stored versions in place.
int KeepChart(sqlite3* db, std::int64_t tankId, const std::optional<StoredChart>& chart)
{
  int code = SQLITE_OK;
  const std::int64_t currentId = CurrentChartId(db, tankId, code);
  if (code != SQLITE_OK)
    return code;
  std::optional<std::int64_t> keep;
  if (chart && currentId != 0) {
    const std::optional<StoredChart> current = ChartById(db, currentId, code);
    if (!current && code != SQLITE_OK)
      return code;
    // The source is not compared: a chart that differs only there keeps the current version and
    // its stored source.
    if (current && current->count == chart->count && SameRows(current->chart, chart->chart))
      keep = currentId;
  }
  if (chart && !keep) {
    Statement version(db, "INSERT INTO tank_charts (tank_id, source, tank_count) VALUES (?1, ?2, ?3)");
    version.Bind(1, tankId);
    version.Bind(2, chart->source);
    version.Bind(3, std::int64_t{chart->count});
    if (code = version.Step(); code != SQLITE_DONE)
      return code;
    // Taken before the rows go in, because each of their inserts changes what
    // sqlite3_last_insert_rowid returns.
    keep = sqlite3_last_insert_rowid(db);
    Statement row(db, "INSERT INTO tank_chart_rows (chart_id, height_cm, litres) VALUES (?1, ?2, ?3)");
    for (const chart::MakerRow& each : chart->chart.rows) {
      row.Reset();
      row.Bind(1, *keep);
      row.Bind(2, each.height);
      row.Bind(3, each.litres);
      if (code = row.Step(); code != SQLITE_DONE)
        return code;
    }
  }
  Statement update(db, "UPDATE tanks SET chart_id = ?1 WHERE id = ?2");
  update.Bind(1, keep);
  update.Bind(2, tankId);
  code = update.Step();
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

} // namespace tankbuch_internal

} // namespace pegulon
