// SPDX-License-Identifier: GPL-3.0-or-later
// The deliveries into a tank: added, changed and deleted.
#include "tankbuch/tankbuch.h"

#include "tankbuch/entry_checks.h"
#include "tankbuch/report_numbers.h"
#include "tankbuch/tankbuch_internal.h"

#include <optional>

namespace pegulon {

using namespace tankbuch_internal;

namespace tankbuch_internal {

// Checks deliveries and writes them, each change in one transaction, and reads them back by
// period. A new or changed delivery first has its note made one line by CleanDelivery, then is
// checked against the tank it belongs to and written. Adding also looks for a delivery already at
// that time. CleanDelivery and InsertDelivery are shared with AddEntries, which runs them for many
// entries within its own Change.
DeliveryInput CleanDelivery(DeliveryInput delivery)
{
  delivery.note = OneLineNote(delivery.note);
  return delivery;
}

// Expects a delivery already cleaned and checked, and a transaction held by the caller.
// AddDelivery reads the new id from the connection afterwards, so no other insert may come
// between.
int InsertDelivery(sqlite3* db, std::int64_t tankId, const DeliveryInput& delivery)
{
  Statement insert(db, "INSERT INTO deliveries (tank_id, time_utc, litres, price_per_100_l, note) "
                       "VALUES (?1, ?2, ?3, ?4, ?5)");
  insert.Bind(1, tankId);
  insert.Bind(2, delivery.timeUtc);
  insert.Bind(3, delivery.litres);
  insert.Bind(4, delivery.pricePer100Litres);
  insert.Bind(5, delivery.note);
  const int code = insert.Step();
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

} // namespace tankbuch_internal

namespace {

// Looks for a delivery of the tank at exactly this second. An empty result with SQLITE_OK means
// the time is free; any other code is a failed read, which the caller passes on to AtTakenTime.
SameTime DeliveryAtTime(sqlite3* db, std::int64_t tankId, const DeliveryInput& delivery, int& code)
{
  Statement query(db,
                  "SELECT id, litres, price_per_100_l FROM deliveries WHERE tank_id = ?1 AND time_utc = ?2 LIMIT 1");
  query.Bind(1, tankId);
  query.Bind(2, delivery.timeUtc);
  code = query.Step();
  if (code != SQLITE_ROW) {
    code = code == SQLITE_DONE ? SQLITE_OK : code;
    return {};
  }
  code = SQLITE_OK;
  const double litres = query.Real(1);
  const std::optional<double> price = query.OptionalReal(2);
  // Two missing prices count as equal, while a price against none does not: 2000 l at 95 differs
  // from 2000 l without a price. The note plays no part.
  return {.id = query.Integer(0),
          .sameValue = litres == delivery.litres && price == delivery.pricePer100Litres,
          .value = FullText(litres) + " l"};
}

} // namespace

Saved Tankbuch::AddDelivery(std::int64_t tankId, const DeliveryInput& delivery, std::int64_t now)
{
  const DeliveryInput clean = CleanDelivery(delivery);
  return Change([&]() {
    const Fetched<TankRecord> tank = TankById(tankId);
    if (!tank)
      return Failed(tank.error);
    if (std::string wrong = CheckDelivery(clean, *tank.value, now); !wrong.empty())
      return Failed(std::move(wrong));
    int found = SQLITE_OK;
    // Looked up inside the transaction, so that no other writer can take the time between this and
    // the insert.
    const SameTime there = DeliveryAtTime(db_, tankId, clean, found);
    if (std::optional<Saved> taken = AtTakenTime(db_, there, found, clean.timeUtc, "eine Lieferung"))
      return *taken;
    if (const int code = InsertDelivery(db_, tankId, clean); code != SQLITE_OK)
      return Failed(WriteFailure(db_, code));
    return Done(sqlite3_last_insert_rowid(db_));
  });
}

// The caller gives only the delivery's id, so the tank to check against is found through the entry
// itself. All four values are replaced: a delivery passed without a price clears the stored one.
Saved Tankbuch::ChangeDelivery(std::int64_t deliveryId, const DeliveryInput& delivery, std::int64_t now)
{
  const DeliveryInput clean = CleanDelivery(delivery);
  return Change([&]() {
    const Fetched<TankRecord> tank =
        OwnerTank("deliveries", deliveryId, "Diese Lieferung gibt es im Tankbuch nicht mehr.");
    if (!tank)
      return Failed(tank.error);
    if (std::string wrong = CheckDelivery(clean, *tank.value, now); !wrong.empty())
      return Failed(std::move(wrong));
    Statement update(db_,
                     "UPDATE deliveries SET time_utc = ?1, litres = ?2, price_per_100_l = ?3, note = ?4 WHERE id = ?5");
    update.Bind(1, clean.timeUtc);
    update.Bind(2, clean.litres);
    update.Bind(3, clean.pricePer100Litres);
    update.Bind(4, clean.note);
    update.Bind(5, deliveryId);
    if (const int code = update.Step(); code != SQLITE_DONE)
      return Failed(WriteFailure(db_, code));
    return Done(deliveryId);
  });
}

Saved Tankbuch::DeleteDelivery(std::int64_t deliveryId)
{
  return Change(
      [&]() { return DeleteEntry(db_, "deliveries", deliveryId, "Diese Lieferung gibt es im Tankbuch nicht mehr."); });
}

// Deliveries at the same time come in the order of their ids, which keeps the result stable. An
// unknown tank, or a `from` later than `to`, gives an empty list and no error.
Fetched<std::vector<DeliveryEntry>> Tankbuch::DeliveriesBetween(std::int64_t tankId, std::int64_t from, std::int64_t to)
{
  Statement query(db_, "SELECT id, time_utc, litres, price_per_100_l, note FROM deliveries WHERE tank_id = ?1 AND "
                       "time_utc BETWEEN ?2 AND ?3 ORDER BY time_utc, id");
  query.Bind(1, tankId);
  query.Bind(2, from);
  query.Bind(3, to);
  std::vector<DeliveryEntry> found;
  int code = SQLITE_OK;
  while ((code = query.Step()) == SQLITE_ROW)
    found.push_back(DeliveryEntry{.id = query.Integer(0),
                                  .delivery = DeliveryInput{.timeUtc = query.Integer(1),
                                                            .litres = query.Real(2),
                                                            .pricePer100Litres = query.OptionalReal(3),
                                                            .note = query.Text(4)}});
  // Anything but SQLITE_DONE means the rows stopped early, so the part already gathered is dropped
  // and the error returned.
  if (code != SQLITE_DONE)
    return Fetched<std::vector<DeliveryEntry>>::Failed(ReadFailure(db_, code));
  return {.value = std::move(found), .error = {}};
}

} // namespace pegulon
