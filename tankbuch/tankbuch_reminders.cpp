// SPDX-License-Identifier: GPL-3.0-or-later
// The reminders to order that reached the desktop, so that each order day
// is told once.
#include "tankbuch/tankbuch.h"

#include "tankbuch/tankbuch_internal.h"

namespace pegulon {

using namespace tankbuch_internal;

// Keeps a row for a tank and an order day once its reminder went out, and answers from the
// presence of that row. No row is a plain no, while a failed read is an error of its own.
Fetched<bool> Tankbuch::ReminderSent(std::int64_t tankId, const std::string& orderDay)
{
  Statement query(db_, "SELECT 1 FROM order_reminders WHERE tank_id = ?1 AND order_day = ?2");
  query.Bind(1, tankId);
  query.Bind(2, orderDay);
  const int code = query.Step();
  if (code != SQLITE_ROW && code != SQLITE_DONE)
    return Fetched<bool>::Failed(ReadFailure(db_, code));
  return Fetched<bool>{.value = code == SQLITE_ROW, .error = {}};
}

Saved Tankbuch::RememberReminder(std::int64_t tankId, const std::string& orderDay, std::int64_t now)
{
  return Change([&]() {
    // A tank that is gone is refused here, before a row could name it.
    const Fetched<TankRecord> tank = TankById(tankId);
    if (!tank)
      return Failed(tank.error);
    // OR IGNORE passes over a row that breaks a uniqueness rule and still ends in SQLITE_DONE.
    Statement insert(db_, "INSERT OR IGNORE INTO order_reminders (tank_id, order_day, sent_utc) VALUES (?1, ?2, ?3)");
    insert.Bind(1, tankId);
    insert.Bind(2, orderDay);
    insert.Bind(3, now);
    if (const int code = insert.Step(); code != SQLITE_DONE)
      return Failed(WriteFailure(db_, code));
    // An ignored insert has no new row id, so the tank's id is returned.
    return Done(tankId);
  });
}

} // namespace pegulon
