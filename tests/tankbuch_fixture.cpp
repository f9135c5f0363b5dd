// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a small Tankbuch for looking at the window: a 2 m × 6,25 m tank,
// three readings, a delivery and three more readings, the last yesterday,
// so that the forecast always lies ahead.
// Usage: tankbuch_fixture FILE

#include "tankbuch/tankbuch.h"
#include "tankbuch/time_text.h"

#include <cstdio>
#include <utility>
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
                                    .shape = TankShape{.diameter = 2.0, .length = 6.25, .ends = FlatEnds},
                                    .reserveLitres = std::nullopt,
                                    .energyKwhPerLitre = std::nullopt,
                                    .forecast = {}});
  if (!tank.saved) {
    std::fprintf(stderr, "%s\n", tank.error.c_str());
    return 1;
  }
  const Fetched<TankRecord> keller = book.FindTank("Keller");
  if (!keller)
    return 1;
  const std::int64_t now = NowUtc();
  const auto daysAgo = [now](int days) { return now - days * std::int64_t{86400}; };
  std::vector<ReadingInput> readings;
  for (const auto& [days, cm] : {std::pair{50, 60.0}, {40, 52.0}, {31, 47.0}, {21, 80.0}, {11, 74.0}, {1, 69.0}})
    readings.push_back({.timeUtc = daysAgo(days), .heightCm = cm, .fromTop = false, .note = {}});
  const std::vector<DeliveryInput> deliveries{
      {.timeUtc = daysAgo(30), .litres = 4400.0, .pricePer100Litres = 98.5, .note = "Herbstlieferung"}};
  const Saved saved = book.AddEntries(keller.value->id, readings, deliveries, now);
  if (!saved.saved) {
    std::fprintf(stderr, "%s\n", saved.error.c_str());
    return 1;
  }
  return 0;
}
