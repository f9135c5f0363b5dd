// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/delivery_pairs.h"

#include <algorithm>

namespace pegulon {

// Finds the checks of a tank's deliveries without loading its whole log. For each delivery it
// fetches at most one reading before and one after, derives only these, and leaves the pairing to
// DeliveryChecks. The first failed fetch ends it with that error.
Fetched<std::vector<DeliveryCheck>> PairedDeliveries(Tankbuch& book, const ListingBasis& basis)
{
  const TankLog& head = basis.head;
  std::vector<ReadingEntry> near;
  for (const DeliveryEntry& delivery : head.deliveries) {
    // A delivery comes before the readings of its own time.
    const Tankbuch::ReadingKey at{.timeUtc = delivery.delivery.timeUtc, .id = INT64_MIN};
    for (const bool backwards : {true, false}) {
      Fetched<std::vector<ReadingEntry>> reading = book.ReadingsPage(head.tank.id, at, 1, backwards);
      if (!reading)
        return Fetched<std::vector<DeliveryCheck>>::Failed(reading.error);
      for (ReadingEntry& entry : *reading.value)
        near.push_back(std::move(entry));
    }
  }
  const auto earlier = [](const ReadingEntry& a, const ReadingEntry& b) {
    return a.reading.timeUtc != b.reading.timeUtc ? a.reading.timeUtc < b.reading.timeUtc : a.id < b.id;
  };
  std::sort(near.begin(), near.end(), earlier);
  // A reading between two deliveries is fetched for both. Sorting by time and id puts such copies
  // side by side, which unique needs to remove them.
  near.erase(
      std::unique(near.begin(), near.end(), [](const ReadingEntry& a, const ReadingEntry& b) { return a.id == b.id; }),
      near.end());
  TankLog log = head;
  log.readings = std::move(near);
  DerivedLog derived = basis.summary;
  derived.readings = DeriveReadings(log);
  return {.value = DeliveryChecks(log, derived), .error = {}};
}

} // namespace pegulon
