// SPDX-License-Identifier: GPL-3.0-or-later
// The forecast against simulated households: for each horizon the median
// error of the reserve date over the median spread of 50 weather futures
// (1,0× is as good as the weather allows), with no, the history's own, or
// four years of imported degree days, and the fitted hot-water shares.

#include "tests/household_simulation.h"

#include <cstdio>
#include <cstdlib>
#include <map>

using namespace simulation;

namespace {

// Takes the samples by value because nth_element reorders them, so the caller's vectors keep their
// order. With an even count it returns the upper of the two middle values: of 1, 2, 3, 4 it picks
// index 2, the 3. An empty vector gives NAN, which also keeps values[0] from being read.
double Median(std::vector<double> values)
{
  if (values.empty())
    return NAN;
  std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
  // Fixes the local time zone before the first household is simulated, overriding one set in the
  // environment, so that local dates and clock changes don't depend on the machine.
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  // The five nested loops of three values each make 243 cells, so the default of 3 gives 729
  // households per degree-day table and 2187 in all.
  const int perCell = argc > 1 ? std::atoi(argv[1]) : 3;
  // Six edges bound five half-open ranges: a horizon of exactly 90 days counts in the second one.
  // A horizon of 1500 days or more falls into none of them.
  const double edges[] = {0, 90, 180, 365, 730, 1500};
  const char* names[] = {"< 90 d", "90-180 d", "180-365 d", "365-730 d", "730-1500 d"};
  const char* known[] = {"none", "history's own", "4 years imported"};
  std::printf("Forecast against simulated households, %d per cell (median error / median spread of 50 futures)\n",
              perCell);
  // Runs on through all three tables, so no two households share a seed.
  std::uint64_t seed = 1;
  for (int k = 0; k < 3; ++k) {
    std::map<int, std::vector<double>> errors, spreads;
    std::map<int, int> inRange, counts;
    std::vector<double> shares[3];
    // Both start at the opposite end of the percent scale, so that the first fitted share replaces
    // them.
    double highest = 0.0, lowest = 100.0;
    for (const double hotWater : {0.0, 15.0, 30.0})
      for (const double annual : {1500.0, 3000.0, 6000.0})
        for (const Readings readings : {Readings::Weekly, Readings::Irregular, Readings::Daily})
          for (const int historyDays : {90, 365, 730})
            for (const int startMonth : {9, 1, 5})
              for (int n = 0; n < perCell; ++n) {
                const Household household{.annual = annual,
                                          .hotWater = hotWater,
                                          .readings = readings,
                                          .rounded = (n % 2) == 0,
                                          .historyDays = historyDays,
                                          .startMonth = startMonth,
                                          .degreeDays = static_cast<DegreeDaysKnown>(k),
                                          .seed = seed++};
                const Outcome o = Simulate(household);
                if (o.fittedShare >= 0.0) {
                  // Comparing doubles exactly works here because hotWater comes unchanged from the
                  // literals in the loop above. The share is noted before the check for a date, so
                  // undated households count in it too.
                  shares[hotWater == 0.0 ? 0 : hotWater == 15.0 ? 1 : 2].push_back(o.fittedShare);
                  highest = std::max(highest, o.fittedShare);
                  lowest = std::min(lowest, o.fittedShare);
                }
                if (!o.dated)
                  continue;
                for (int b = 0; b < 5; ++b)
                  if (o.horizonDays >= edges[b] && o.horizonDays < edges[b + 1]) {
                    // The size of the error without its sign, as dates too early and too late
                    // would otherwise cancel out in the median.
                    errors[b].push_back(std::fabs(o.errorDays));
                    spreads[b].push_back(o.spreadDays);
                    inRange[b] += o.inRange ? 1 : 0;
                    ++counts[b];
                  }
              }
    std::printf("\ndegree days: %s\n", known[k]);
    std::printf("  %-11s %6s %10s %10s %7s %9s\n", "horizon", "n", "error [d]", "spread [d]", "ratio", "in 80 %");
    for (int b = 0; b < 5; ++b) {
      // An empty range would print NAN and divide by zero below.
      if (counts[b] == 0)
        continue;
      // The ratio is one median over the other, not the median of each household's own ratio.
      const double e = Median(errors[b]), s = Median(spreads[b]);
      std::printf("  %-11s %6d %10.1f %10.1f %6.2fx %8.0f%%\n", names[b], counts[b], e, s, e / s,
                  100.0 * inRange[b] / counts[b]);
    }
    std::printf(
        "  fitted hot-water share (true 0 / 15 / 30 %%): medians %.1f / %.1f / %.1f %%, all within %.1f..%.1f %%\n",
        Median(shares[0]), Median(shares[1]), Median(shares[2]), shares[0].empty() ? 0.0 : lowest, highest);
  }
  return 0;
}
