// SPDX-License-Identifier: GPL-3.0-or-later
// A tank with all its entries, degree days and older charts, read in one
// transaction; or its readings a page at a time.
#include "tankbuch/tankbuch.h"

#include "tankbuch/degree_days.h"
#include "tankbuch/tankbuch_internal.h"
#include "text/outside_text.h"

#include <algorithm>
#include <optional>

namespace pegulon {

using namespace tankbuch_internal;

Fetched<TankLog> Tankbuch::Load(std::int64_t tankId) { return LoadParts(tankId, true); }

Fetched<TankLog> Tankbuch::LoadWithoutReadings(std::int64_t tankId) { return LoadParts(tankId, false); }

Fetched<TankLog> Tankbuch::LoadParts(std::int64_t tankId, bool withReadings)
{
  // One read transaction: a writer's commit in between cannot split the view.
  if (const int code = Execute(db_, "BEGIN"); code != SQLITE_OK)
    return Fetched<TankLog>::Failed(ReadFailure(db_, code));
  const auto finish = [&](Fetched<TankLog> result) {
    Execute(db_, "COMMIT");
    return result;
  };
  Fetched<TankRecord> tank = TankById(tankId);
  if (!tank)
    return finish(Fetched<TankLog>::Failed(tank.error));
  TankLog log{.tank = std::move(*tank.value), .readings = {}, .deliveries = {}, .degreeDays = {}};

  Statement readings(db_, "SELECT id, time_utc, height_cm, from_top, note, chart_id FROM readings "
                          "WHERE tank_id = ?1 ORDER BY time_utc, id");
  readings.Bind(1, tankId);
  int code = withReadings ? SQLITE_OK : SQLITE_DONE;
  while (withReadings && (code = readings.Step()) == SQLITE_ROW)
    log.readings.push_back(ReadingEntry{.id = readings.Integer(0),
                                        .reading = ReadingInput{.timeUtc = readings.Integer(1),
                                                                .heightCm = readings.Real(2),
                                                                .fromTop = readings.Integer(3) != 0,
                                                                .note = readings.Text(4)},
                                        .chartId = readings.Integer(5)});
  if (code != SQLITE_DONE)
    return finish(Fetched<TankLog>::Failed(ReadFailure(db_, code)));
  // The older versions of the chart the readings were entered with.
  // Asked of the tank's few chart versions, not of its readings: a log of a
  // million readings is not read through for a version that none names.
  Statement versions(db_, "SELECT id FROM tank_charts AS c WHERE c.tank_id = ?1 "
                          "AND c.id IS NOT (SELECT chart_id FROM tanks WHERE id = ?1) "
                          "AND EXISTS (SELECT 1 FROM readings WHERE tank_id = ?1 AND chart_id = c.id) ORDER BY id");
  versions.Bind(1, tankId);
  while ((code = versions.Step()) == SQLITE_ROW) {
    int read = SQLITE_OK;
    std::optional<StoredChart> older = ChartById(db_, versions.Integer(0), read);
    if (read != SQLITE_OK)
      return finish(Fetched<TankLog>::Failed(ReadFailure(db_, read)));
    // A version whose rows are gone or broken leaves its readings without litres.
    if (older && chart::IsMakerChart(older->chart) && older->count >= 1 && older->count <= MaxTankCount)
      log.olderCharts.push_back(std::move(*older));
  }
  if (code != SQLITE_DONE)
    return finish(Fetched<TankLog>::Failed(ReadFailure(db_, code)));

  Statement deliveries(db_, "SELECT id, time_utc, litres, price_per_100_l, note FROM deliveries WHERE tank_id = ?1 "
                            "ORDER BY time_utc, id");
  deliveries.Bind(1, tankId);
  while ((code = deliveries.Step()) == SQLITE_ROW)
    log.deliveries.push_back(DeliveryEntry{.id = deliveries.Integer(0),
                                           .delivery = DeliveryInput{.timeUtc = deliveries.Integer(1),
                                                                     .litres = deliveries.Real(2),
                                                                     .pricePer100Litres = deliveries.OptionalReal(3),
                                                                     .note = deliveries.Text(4)}});
  if (code != SQLITE_DONE)
    return finish(Fetched<TankLog>::Failed(ReadFailure(db_, code)));

  Statement degreeDays(db_, "SELECT period, degree_days FROM degree_days WHERE tank_id = ?1 ORDER BY period");
  degreeDays.Bind(1, tankId);
  while ((code = degreeDays.Step()) == SQLITE_ROW) {
    DegreeDays entry{.period = degreeDays.Text(0), .value = degreeDays.Real(1)};
    if (!CheckDegreeDays(entry).empty())
      return finish(
          Fetched<TankLog>::Failed("Das Tankbuch enthält ungültige Gradtage " + QuotedText(entry.period) + "."));
    log.degreeDays.push_back(std::move(entry));
  }
  if (code != SQLITE_DONE)
    return finish(Fetched<TankLog>::Failed(ReadFailure(db_, code)));
  return finish({.value = std::move(log), .error = {}});
}

} // namespace pegulon

namespace pegulon {

Fetched<std::vector<ReadingEntry>> Tankbuch::ReadingsPage(std::int64_t tankId, ReadingKey after, int limit,
                                                          bool backwards, std::int64_t skip)
{
  // Outside BEGIN the statement's own read transaction ends with it.
  Statement page(db_, backwards ? "SELECT id, time_utc, height_cm, from_top, note, chart_id FROM readings "
                                  "WHERE tank_id = ?1 AND time_utc <= ?2 AND (time_utc < ?2 OR id < ?3) "
                                  "ORDER BY time_utc DESC, id DESC LIMIT ?4 OFFSET ?5"
                                : "SELECT id, time_utc, height_cm, from_top, note, chart_id FROM readings "
                                  "WHERE tank_id = ?1 AND time_utc >= ?2 AND (time_utc > ?2 OR id > ?3) "
                                  "ORDER BY time_utc, id LIMIT ?4 OFFSET ?5");
  page.Bind(1, tankId);
  page.Bind(2, after.timeUtc);
  page.Bind(3, after.id);
  page.Bind(4, std::int64_t{limit});
  page.Bind(5, std::max<std::int64_t>(skip, 0));
  std::vector<ReadingEntry> readings;
  readings.reserve(static_cast<std::size_t>(std::max(0, limit)));
  int code = SQLITE_OK;
  while ((code = page.Step()) == SQLITE_ROW)
    readings.push_back(ReadingEntry{.id = page.Integer(0),
                                    .reading = ReadingInput{.timeUtc = page.Integer(1),
                                                            .heightCm = page.Real(2),
                                                            .fromTop = page.Integer(3) != 0,
                                                            .note = page.Text(4)},
                                    .chartId = page.Integer(5)});
  if (code != SQLITE_DONE)
    return Fetched<std::vector<ReadingEntry>>::Failed(ReadFailure(db_, code));
  return {.value = std::move(readings), .error = {}};
}

Fetched<std::int64_t> Tankbuch::CountReadings(std::int64_t tankId, std::int64_t afterTime, std::int64_t untilTime,
                                              std::optional<std::int64_t> limit)
{
  // A plain range of the index: counted without reading a row.
  Statement count(db_, limit ? "SELECT count(*) FROM (SELECT 1 FROM readings "
                               "WHERE tank_id = ?1 AND time_utc > ?2 AND time_utc <= ?3 LIMIT ?4)"
                             : "SELECT count(*) FROM readings WHERE tank_id = ?1 AND time_utc > ?2 AND time_utc <= ?3");
  count.Bind(1, tankId);
  count.Bind(2, afterTime);
  count.Bind(3, untilTime);
  if (limit)
    count.Bind(4, std::max<std::int64_t>(*limit, 0));
  if (const int code = count.Step(); code != SQLITE_ROW)
    return Fetched<std::int64_t>::Failed(ReadFailure(db_, code));
  return {.value = count.Integer(0), .error = {}};
}

Fetched<std::int64_t> Tankbuch::CountTankReadings(std::int64_t tankId)
{
  // SQLite counts a whole table by the cells of its pages, several times as
  // fast as a range; one statement, so that both answers are of one snapshot.
  Statement count(db_, "SELECT CASE WHEN EXISTS (SELECT 1 FROM readings WHERE tank_id < ?1) "
                       "OR EXISTS (SELECT 1 FROM readings WHERE tank_id > ?1) "
                       "THEN (SELECT count(*) FROM readings WHERE tank_id = ?1) "
                       "ELSE (SELECT count(*) FROM readings) END");
  count.Bind(1, tankId);
  if (const int code = count.Step(); code != SQLITE_ROW)
    return Fetched<std::int64_t>::Failed(ReadFailure(db_, code));
  return {.value = count.Integer(0), .error = {}};
}

Fetched<std::int64_t> Tankbuch::NewestReadingId()
{
  Statement newest(db_, "SELECT coalesce(max(id), 0) FROM readings");
  if (const int code = newest.Step(); code != SQLITE_ROW)
    return Fetched<std::int64_t>::Failed(ReadFailure(db_, code));
  return {.value = newest.Integer(0), .error = {}};
}

Fetched<bool> Tankbuch::ReadingAddedBefore(std::int64_t tankId, std::int64_t sinceId, std::int64_t time)
{
  // By the ids alone ("+" keeps the index of times out): a walk over the
  // few rows added since, not over the tank's readings.
  Statement added(db_, "SELECT EXISTS (SELECT 1 FROM readings WHERE id > ?1 AND +tank_id = ?2 AND +time_utc < ?3)");
  added.Bind(1, sinceId);
  added.Bind(2, tankId);
  added.Bind(3, time);
  if (const int code = added.Step(); code != SQLITE_ROW)
    return Fetched<bool>::Failed(ReadFailure(db_, code));
  return {.value = added.Integer(0) != 0, .error = {}};
}

} // namespace pegulon
