// SPDX-License-Identifier: GPL-3.0-or-later
// Many readings and deliveries in one change, all of them or none, as an
// import brings them.
#include "tankbuch/tankbuch.h"

#include "tankbuch/entry_checks.h"
#include "tankbuch/tankbuch_internal.h"

namespace pegulon {

using namespace tankbuch_internal;

// Runs the whole import inside one Change: the tank is fetched once, then each reading and after
// them each delivery is cleaned, checked against that tank and inserted. The first entry refused
// or not written returns its error, and the entries inserted before it go with the transaction.
// Unlike AddDelivery, nothing here looks for an entry already at the same time.
Saved Tankbuch::AddEntries(std::int64_t tankId, const std::vector<ReadingInput>& readings,
                           const std::vector<DeliveryInput>& deliveries, std::int64_t now)
{
  return Change([&]() {
    const Fetched<TankRecord> tank = TankById(tankId);
    if (!tank)
      return Failed(tank.error);
    for (const ReadingInput& reading : readings) {
      const ReadingInput clean = CleanReading(reading);
      if (std::string wrong = CheckReading(clean, *tank.value, now); !wrong.empty())
        return Failed(std::move(wrong));
      if (const int code = InsertReading(db_, *tank.value, clean); code != SQLITE_OK)
        return Failed(WriteFailure(db_, code));
    }
    for (const DeliveryInput& delivery : deliveries) {
      const DeliveryInput clean = CleanDelivery(delivery);
      if (std::string wrong = CheckDelivery(clean, *tank.value, now); !wrong.empty())
        return Failed(std::move(wrong));
      if (const int code = InsertDelivery(db_, tankId, clean); code != SQLITE_OK)
        return Failed(WriteFailure(db_, code));
    }
    // Three readings and two deliveries give 5; two empty lists give 0 and still succeed where the
    // tank exists.
    return Done(static_cast<std::int64_t>(readings.size() + deliveries.size()));
  });
}

} // namespace pegulon
