// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a Tankbuch whose tank is entered as 2 m × 6,25 m but is 2,04 m
// across, with five metered deliveries, each with a reading before and
// after it, the last reading yesterday: the calibration finds the tank
// about 4 % larger and offers the fit.
// Usage: calibration_fixture FILE

#include "delivery_history.h"
#include "tankbuch/tankbuch.h"
#include "tankbuch/time_text.h"

#include <cstdio>
#include <vector>

using namespace pegulon;

int main(int argc, char* argv[])
{
  if (argc != 2)
    return 2;
  OpenOutcome opened = Tankbuch::Open(argv[1]);
  if (!opened.book) {
    std::fprintf(stderr, "%s\n", opened.error.c_str());
    return 1;
  }
  Tankbuch& book = *opened.book;
  const Saved tank = book.SaveTank({.name = "Keller",
                                    .shape = {.diameter = 2.0, .length = 6.25},
                                    .reserveLitres = std::nullopt,
                                    .energyKwhPerLitre = std::nullopt,
                                    .forecast = {.use = TankUse::Even, .hotWaterPercent = 15.0, .leadTimeDays = 14}});
  const Fetched<TankRecord> keller = book.FindTank("Keller");
  if (!tank.saved || !keller) {
    std::fprintf(stderr, "%s\n", tank.error.c_str());
    return 1;
  }
  const test::TrueTank real = test::TrueShape({.diameter = 2.04, .length = 6.25});
  const test::HistoryPlan plan{.truth = real,
                               .deliveries = {{0.15, 0.45}, {0.40, 0.85}, {0.30, 0.60}, {0.55, 0.95}, {0.20, 0.70}},
                               .usePerDay = real.Full() / 400.0};
  const TankLog made = test::MakeHistory(TankRecord{}, plan, NowUtc());
  std::vector<ReadingInput> readings;
  std::vector<DeliveryInput> deliveries;
  for (const ReadingEntry& entry : made.readings)
    readings.push_back(entry.reading);
  for (const DeliveryEntry& entry : made.deliveries)
    deliveries.push_back(entry.delivery);
  const Saved saved = book.AddEntries(keller.value->id, readings, deliveries, NowUtc());
  if (!saved.saved) {
    std::fprintf(stderr, "%s\n", saved.error.c_str());
    return 1;
  }
  return 0;
}
