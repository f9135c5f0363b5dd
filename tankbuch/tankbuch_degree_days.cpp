// SPDX-License-Identifier: GPL-3.0-or-later
// The degree days kept for a tank's place.
#include "tankbuch/tankbuch.h"

#include "tankbuch/degree_days.h"
#include "tankbuch/tankbuch_internal.h"
#include "text/outside_text.h"

namespace pegulon {

using namespace tankbuch_internal;

// Checks and stores the periods one by one in a single Change, so a refused period also undoes
// those stored before it. The tank is fetched only to refuse an unknown one; its values are not
// used.
Saved Tankbuch::AddDegreeDays(std::int64_t tankId, const std::vector<DegreeDays>& days)
{
  return Change([&]() {
    const Fetched<TankRecord> tank = TankById(tankId);
    if (!tank)
      return Failed(tank.error);
    // Replacing needs a unique key over tank and period; of two equal periods in one list, the
    // later stands.
    Statement insert(db_, "INSERT OR REPLACE INTO degree_days (tank_id, period, degree_days) VALUES (?1, ?2, ?3)");
    for (const DegreeDays& entry : days) {
      if (std::string wrong = CheckDegreeDays(entry); !wrong.empty())
        return Failed("Gradtage " + QuotedText(entry.period) + ": " + wrong + ". Nichts wurde geändert.");
      insert.Reset();
      insert.Bind(1, tankId);
      insert.Bind(2, entry.period);
      insert.Bind(3, entry.value);
      if (const int code = insert.Step(); code != SQLITE_DONE)
        return Failed(WriteFailure(db_, code));
    }
    return Done(static_cast<std::int64_t>(days.size()));
  });
}

} // namespace pegulon
