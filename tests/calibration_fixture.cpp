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
  const Saved tank = book.SaveTank(test::CellarTankAsEntered());
  const Fetched<TankRecord> keller = book.FindTank("Keller");
  if (!tank.saved || !keller) {
    std::fprintf(stderr, "%s\n", tank.error.c_str());
    return 1;
  }
  const test::EntryInputs made = test::InputsOf(test::MakeHistory(TankRecord{}, test::CellarTankHistory(), NowUtc()));
  const Saved saved = book.AddEntries(keller.value->id, made.readings, made.deliveries, NowUtc());
  if (!saved.saved) {
    std::fprintf(stderr, "%s\n", saved.error.c_str());
    return 1;
  }
  return 0;
}
