// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration from deliveries: how close the fitted tank's litres come
// to the truth on made-up tanks whose true measures or chart differ from
// the ones entered, and what the fit of 100 deliveries costs against
// deriving the same log's contents and forecast, which every listing does
// anyway (the same run's baseline). Targets: litres within 0,5 % at every
// height from 5 % of the tank up (measures), within 1 % from 10 % up (a
// chart); 100 deliveries under 50 ms.

#include "statistics.h"
#include "tankbuch/calibration.h"
#include "tankbuch/derived_entries.h"
#include "tankbuch/tank_content.h"
#include "tankbuch/time_text.h"
#include "tests/delivery_history.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace pegulon;

namespace {

// Checks a fit in two ways: how far its litres lie from a known truth, and how long it takes. main
// pairs each entered tank with a true one that deviates from it. Accuracy makes a history from the
// pair, derives and calibrates it, and lets Worst compare the litres with the truth before and
// after the fit. The timing part then repeats the same derive and calibrate steps on one log of
// 100 deliveries. Only that timing decides the exit code; a missed accuracy target is just
// printed.
const std::vector<test::DeliveryLevels> Six = {{0.15, 0.45}, {0.40, 0.85}, {0.30, 0.60},
                                               {0.55, 0.95}, {0.20, 0.70}, {0.50, 0.80}};

// The tank as entered, with the measures or chart the fit starts from; the truth is kept apart in
// a TrueTank.
TankRecord Entered(const TankShape& shape, std::optional<StoredChart> chart = std::nullopt)
{
  return TankRecord{.id = 1,
                    .name = "Tank",
                    .shape = shape,
                    .reserveLitres = {},
                    .energyKwhPerLitre = {},
                    .forecast = {.use = TankUse::Even, .hotWaterPercent = 15.0, .leadTimeDays = 14},
                    .chart = std::move(chart)};
}

// The largest deviation in percent of the truth, whatever its sign: 98 litres where 100 are true
// gives 2. lowest is a fraction of the true height and must lie above zero, since the true litres
// are the divisor and vanish in an empty tank.
double Worst(const chart::ContentSource& source, const test::TrueTank& truth, double lowest)
{
  double worst = 0.0;
  // Ends at the lower of the two full heights, so that neither side is asked beyond its own tank.
  // For the battery, 150 cm high with lowest 0.10, it starts at 15 cm and climbs by half
  // centimetres.
  for (double h = lowest * truth.heightCm; h <= std::min(truth.heightCm, source.fullHeight); h += 0.5)
    worst = std::max(worst, std::fabs(source.content(h).litres / truth.litres(h) - 1.0) * 100.0);
  return worst;
}

std::vector<test::DeliveryLevels> Levels(std::size_t n)
{
  std::vector<test::DeliveryLevels> levels;
  // Repeats the six pairs in order: 4 deliveries take the first four, 100 take the whole list 16
  // times and then its first four again.
  for (std::size_t i = 0; i < n; ++i)
    levels.push_back(Six[i % Six.size()]);
  return levels;
}

void Accuracy(const char* name, const TankRecord& entered, const test::TrueTank& truth, std::size_t deliveries,
              double lowest, double target)
{
  const test::HistoryPlan plan{.truth = truth, .deliveries = Levels(deliveries), .usePerDay = truth.Full() / 400.0};
  TankLog log = test::MakeHistory(entered, plan, NowUtc());
  // Ties each reading to the entered chart, id 7 for the battery, or to 0 where the tank has
  // measures only.
  for (ReadingEntry& entry : log.readings)
    entry.chartId = entered.chart ? entered.chart->id : 0;
  // The fit gets the log and its derivation, never the truth itself: what it learns of the true
  // tank comes through the made-up history.
  const Calibration fit = Calibrate(log, DeriveLog(log, {.now = NowUtc(), .energyKwhPerLitre = {}}));
  const double before = Worst(ContentOf(entered), truth, lowest);
  const double after = Worst(ContentOf(fit.shape, fit.chart), truth, lowest);
  // A fit that was not offered is marked as such even if its litres would meet the target.
  std::printf("  %-44s %zu Lieferungen  vorher %5.2f %%  nachher %5.2f %%  (Ziel < %.1f %%)%s\n", name, deliveries,
              before, after, target,
              fit.kind != CalibrationKind::Offered ? "  NICHT ANGEBOTEN" : (after < target ? "" : "  VERFEHLT"));
}

} // namespace

int main(int argc, char** argv)
{
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
  std::printf("Kalibrierung aus Lieferungen: größte Abweichung der Liter von der Wahrheit\n");
  const TankShape lying{.diameter = 2.0, .length = 6.25};
  // Only the diameter is off: -0.03 sets a true tank of 1.94 m against the entered 2 m.
  for (const double off : {-0.03, -0.01, 0.01, 0.02, 0.03})
    for (const std::size_t n : {4u, 6u}) {
      char name[64];
      std::snprintf(name, sizeof name, "liegend 2 × 6,25 m, D %+.0f %%", off * 100.0);
      Accuracy(name, Entered(lying), test::TrueShape({.diameter = 2.0 * (1.0 + off), .length = 6.25}), n, 0.05, 0.5);
    }
  const TankShape kloepper{.diameter = 1.6, .length = 3.75, .ends = KloepperEnds};
  Accuracy("liegend Klöpper 1,6 × 3,75 m, D +2 %", Entered(kloepper),
           test::TrueShape({.diameter = 1.632, .length = 3.75, .ends = KloepperEnds}), 5, 0.05, 0.5);
  Accuracy("stehend 1,2 × 2 m, D -2 %", Entered({.form = TankForm::Upright, .diameter = 1.2, .length = 2.0}),
           test::TrueShape({.form = TankForm::Upright, .diameter = 1.176, .length = 2.0}), 4, 0.05, 0.5);
  Accuracy("Kugel 2 m, D +3 %", Entered({.form = TankForm::Sphere, .diameter = 2.0}),
           test::TrueShape({.form = TankForm::Sphere, .diameter = 2.06}), 4, 0.05, 0.5);
  const chart::MakerChart maker = test::RoundedBatteryChart();
  const StoredChart stored{.id = 7, .source = "behaelter.csv", .chart = maker, .count = 2};
  for (const double bulge : {0.02, 0.04})
    for (const std::size_t n : {4u, 6u}) {
      const test::TrueTank truth{.litres =
                                     [&, bulge](double h) {
                                       // The bulge is half a sine wave: nothing at the bottom and
                                       // at 150 cm, all of it at 75 cm. There 4 % makes the true
                                       // litres 1.04 times the chart's, so the uncorrected chart
                                       // reads about 3.8 % low. The factor 2 matches the count of
                                       // two tanks entered with the chart.
                                       return 2.0 * test::ChartLitres(maker, h) *
                                              (1.0 + bulge * std::sin(M_PI * h / 150.0));
                                     },
                                 .heightCm = 150.0};
      char name[64];
      std::snprintf(name, sizeof name, "Batterie 2 × 1 500 l, Bauch %.0f %% in der Mitte", bulge * 100.0);
      Accuracy(name, Entered({.count = 2}, stored), truth, n, 0.10, 1.0);
    }

  // The cost of 100 deliveries, Klöpper ends (the dearest content).
  const test::HistoryPlan plan{.truth = test::TrueShape({.diameter = 1.632, .length = 3.75, .ends = KloepperEnds}),
                               .deliveries = Levels(100),
                               .usePerDay = 20.0};
  // Made once, outside the clock, so that every round works on the same readings.
  const TankLog log = test::MakeHistory(Entered(kloepper), plan, NowUtc());
  std::vector<double> derive;
  std::vector<double> calibrate;
  std::size_t checks = 0;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const DerivedLog derived = DeriveLog(log, {.now = NowUtc(), .energyKwhPerLitre = {}});
    const auto derivedAt = std::chrono::steady_clock::now();
    // Needs the derivation just timed; the middle time stamp splits the round, so the fit's figure
    // does not include deriving.
    const Calibration fit = Calibrate(log, derived);
    const auto end = std::chrono::steady_clock::now();
    checks = fit.checks.size();
    derive.push_back(std::chrono::duration<double, std::milli>(derivedAt - start).count());
    calibrate.push_back(std::chrono::duration<double, std::milli>(end - derivedAt).count());
  }
  const double derived = bench::Median(derive);
  const double fitted = bench::Median(calibrate);
  std::printf("\n%zu Lieferungen, %zu Peilungen: Anpassung mit Kreuzprobe %.2f ms (Ziel < 50 ms), "
              "%.2f × die Ableitung desselben Tankbuchs (%.2f ms), Median aus %d Läufen\n",
              checks, log.readings.size(), fitted, fitted / derived, derived, rounds);
  return fitted < 50.0 ? 0 : 1;
}
