// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration from deliveries against tanks whose true measures or
// chart are not the ones entered: the litres of the fitted tank at every
// height, which deliveries pair with readings, and when nothing is offered.

#include "delivery_history.h"
#include "tankbuch/calibration.h"
#include "tankbuch/derived_entries.h"
#include "tankbuch/tank_content.h"
#include "tankbuch/tankbuch.h"
#include "tankbuch/time_text.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace pegulon;
using test::DeliveryLevels;
using test::HistoryPlan;
using test::TrueTank;

// Makes TankShape known to Qt's meta-type system, so that it can be a column of the test data. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(TankShape)

namespace {

// In seconds, the unit of all times in the log.
constexpr std::int64_t Hour = 3600;

// The tank as its owner describes it, which in these tests differs from the tank that produced the
// readings. Without a chart its content comes from the shape alone.
TankRecord Entered(const TankShape& shape, std::optional<StoredChart> chart = std::nullopt)
{
  return TankRecord{.id = 1,
                    .name = "Keller",
                    .shape = shape,
                    .reserveLitres = {},
                    .energyKwhPerLitre = {},
                    .forecast = {.use = TankUse::Even, .hotWaterPercent = 15.0, .leadTimeDays = 14},
                    .chart = std::move(chart)};
}

// The litres follow from the tank and the readings of the log passed in, so a test that changes
// the log has to derive it anew before it calibrates.
DerivedLog Derived(const TankLog& log) { return DeriveLog(log, {.now = NowUtc(), .energyKwhPerLitre = {}}); }

// Deliveries from low to high at different heights.
const std::vector<DeliveryLevels> Six = {{0.15, 0.45}, {0.40, 0.85}, {0.30, 0.60},
                                         {0.55, 0.95}, {0.20, 0.70}, {0.50, 0.80}};

// n must not exceed the six deliveries above, or the range would run past their end. The order
// matters too: First(3) covers levels from 0.15 to 0.85, so even the smallest fit sees low and
// high fills.
std::vector<DeliveryLevels> First(std::size_t n) { return {Six.begin(), Six.begin() + static_cast<long>(n)}; }

// The largest deviation of the fitted tank's litres from the truth, in
// percent, over the heights from `lowest` of the true tank to the top.
double WorstPercent(const chart::ContentSource& fitted, const TrueTank& truth, double lowest, double* where)
{
  // The error is relative to the true litres, which go to zero at the bottom; callers therefore
  // start at 5 or 10 % of the height. `where` is written only when an error above zero is found,
  // so callers set it beforehand.
  double worst = 0.0;
  // Goes up in steps of half a centimetre and stops at the lower of the two tops, as a fitted tank
  // may be a little lower than the true one. The 1e-9 keeps rounding from dropping the last step:
  // from 15 cm the steps end at exactly 150 cm.
  for (double h = lowest * truth.heightCm; h <= std::min(truth.heightCm, fitted.fullHeight) + 1e-9; h += 0.5) {
    const double right = truth.litres(h);
    const double error = std::fabs(fitted.content(h).litres - right) / right * 100.0;
    if (error > worst) {
      worst = error;
      *where = h;
    }
  }
  return worst;
}

} // namespace

// The tests share one pattern: a true tank produces the log, the log is filed under another
// description, and Calibrate has to find the truth from the deliveries. All but the last work on
// logs in memory; chartAppliedAndTakenBack takes the result through a Tankbuch file.
class CalibrationTest : public QObject {
  Q_OBJECT

private slots:
  void measuresGiveTheLitres_data();
  void measuresGiveTheLitres();
  void chartIsCorrected_data();
  void chartIsCorrected();
  void deliveriesArePairedWithNearReadings();
  void nothingIsOffered_data();
  void nothingIsOffered();
  void uncertaintyShrinksWithDeliveries();
  void chartAppliedAndTakenBack();
};

// Each row changes only the diameter, up or down, and keeps form, length, ends and number of
// tanks. The rows cover every form, both ways of reading and four to six deliveries.
void CalibrationTest::measuresGiveTheLitres_data()
{
  QTest::addColumn<TankShape>("entered");
  QTest::addColumn<TankShape>("truth");
  QTest::addColumn<int>("deliveries");
  QTest::addColumn<bool>("fromTop");
  const TankShape lying{.diameter = 2.0, .length = 6.25};
  QTest::newRow("lying, D 2 % larger, 5 deliveries")
      << lying << TankShape{.diameter = 2.04, .length = 6.25} << 5 << false;
  QTest::newRow("lying, D 3 % smaller, 4 deliveries")
      << lying << TankShape{.diameter = 1.94, .length = 6.25} << 4 << false;
  QTest::newRow("lying, D 1 % larger, 6 deliveries")
      << lying << TankShape{.diameter = 2.02, .length = 6.25} << 6 << false;
  QTest::newRow("Klöpper, D 1,5 % larger, 5 deliveries")
      << TankShape{.diameter = 1.6, .length = 3.75, .ends = KloepperEnds}
      << TankShape{.diameter = 1.624, .length = 3.75, .ends = KloepperEnds} << 5 << false;
  // Read from the top, the diameter of a lying tank also sets the fill height: 100 cm down leaves
  // 64 cm in the true tank, but 60 cm in the one entered.
  QTest::newRow("lying, from the top, D 2,5 % larger")
      << TankShape{.diameter = 1.6, .length = 3.0} << TankShape{.diameter = 1.64, .length = 3.0} << 5 << true;
  // The litres of an upright tank go with the square of the diameter at any height: 1,025² makes
  // about 5 % more.
  QTest::newRow("upright flat, D 2,5 % larger, 4 deliveries")
      << TankShape{.form = TankForm::Upright, .diameter = 1.2, .length = 2.0}
      << TankShape{.form = TankForm::Upright, .diameter = 1.23, .length = 2.0} << 4 << false;
  // The height of an upright tank is its length, which is right here, so reading from the top adds
  // no error of its own.
  QTest::newRow("upright from the top, three linked, D 2 % smaller")
      << TankShape{.form = TankForm::Upright, .diameter = 1.0, .length = 1.8, .count = 3}
      << TankShape{.form = TankForm::Upright, .diameter = 0.98, .length = 1.8, .count = 3} << 5 << true;
  QTest::newRow("sphere, D 1,5 % larger, 5 deliveries")
      << TankShape{.form = TankForm::Sphere, .diameter = 2.0} << TankShape{.form = TankForm::Sphere, .diameter = 2.03}
      << 5 << false;
}

void CalibrationTest::measuresGiveTheLitres()
{
  QFETCH(TankShape, entered);
  QFETCH(TankShape, truth);
  QFETCH(int, deliveries);
  QFETCH(bool, fromTop);
  const TrueTank real = test::TrueShape(truth);
  // The use is a four-hundredth of the full tank a day, so it scales with the tank and small ones
  // are not emptied sooner than large ones.
  const HistoryPlan plan{.truth = real,
                         .deliveries = First(static_cast<std::size_t>(deliveries)),
                         .usePerDay = real.Full() / 400.0,
                         .fromTop = fromTop};
  const TankLog log = test::MakeHistory(Entered(entered), plan, NowUtc());
  const DerivedLog derived = Derived(log);
  const Calibration fit = Calibrate(log, derived);
  // Every delivery must have found its two readings; a lost pair would otherwise only show as a
  // poorer fit.
  QCOMPARE(static_cast<int>(fit.checks.size()), deliveries);
  QVERIFY2(fit.kind == CalibrationKind::Offered, fit.reason.c_str());
  QVERIFY(fit.rmsBeforePercent > 1.0);
  // The leave-one-out error has to be less than half of the error before, below 1 % if that was 2
  // %. A fit that merely followed its own deliveries would not pass.
  QVERIFY(fit.rmsLeaveOneOutPercent < 0.5 * fit.rmsBeforePercent);
  // The sign of what it tells: a larger true tank holds more.
  const double scale = truth.diameter / entered.diameter;
  // A diameter of 2,04 m for 2 m gives a scale of 1,02 and must be told as holding more; 1,94 m
  // gives 0,97 and must not.
  QCOMPARE(fit.holdsMorePercent > 0.0, scale > 1.0);
  QVERIFY(fit.diameter.has_value());
  // Only a lying tank has its length fitted as well; for the other forms the diameter is the one
  // measure that changes.
  QCOMPARE(fit.length.has_value(), entered.form == TankForm::Lying);
  double where = 0.0;
  // What counts is the litres at every height, also between and below the levels of the
  // deliveries, and not just the measures themselves.
  const double worst = WorstPercent(chart::GeometrySource(fit.shape), real, 0.05, &where);
  QVERIFY2(worst < 0.5, qPrintable(QStringLiteral("%1 % off at %2 cm, D = %3, L = %4")
                                       .arg(worst)
                                       .arg(where)
                                       .arg(fit.shape.diameter)
                                       .arg(fit.shape.length)));
  // The measure it fits lies within its stated uncertainty, a few times over.
  if (entered.form != TankForm::Lying)
    QVERIFY(std::fabs(fit.diameter->value - truth.diameter) < 4.0 * fit.diameter->plusMinus + 1e-4);
}

// Here the shape of the error differs from row to row, not just its size, since a chart can be
// wrong at some heights and right at others.
void CalibrationTest::chartIsCorrected_data()
{
  QTest::addColumn<int>("bulge"); // 0: of the litres, 1: of the litres per cm
  QTest::addColumn<double>("percent");
  QTest::addColumn<int>("deliveries");
  QTest::newRow("litres 4 % more at mid-height, 5 deliveries") << 0 << 4.0 << 5;
  QTest::newRow("litres 4 % more at mid-height, 4 deliveries") << 0 << 4.0 << 4;
  QTest::newRow("litres 3 % less at mid-height, 6 deliveries") << 0 << -3.0 << 6;
  QTest::newRow("walls 4 % wider at mid-height, 5 deliveries") << 1 << 4.0 << 5;
}

void CalibrationTest::chartIsCorrected()
{
  QFETCH(int, bulge);
  QFETCH(double, percent);
  QFETCH(int, deliveries);
  const chart::MakerChart maker = test::RoundedBatteryChart();
  const int count = 2;
  // From percent to a share: 4 % becomes 0.04, and the row with 3 % less gives a negative one.
  const double b = percent / 100.0;
  TrueTank real;
  real.heightCm = 150.0;
  if (bulge == 0) {
    // The factor is 1 at the bottom and at 150 cm and largest halfway: with b = 0.04 it is 1.02 at
    // 25 cm and 1.04 at 75 cm. The full tank thus holds just what the chart says, and no single
    // factor for all heights could correct it.
    real.litres = [=](double h) {
      return count * test::ChartLitres(maker, h) * (1.0 + b * std::sin(M_PI * h / 150.0));
    };
  } else {
    // ∫ (1 + b·sin(π t / H)) dV, in millimetre steps.
    real.litres = [=](double h) {
      double sum = 0.0;
      for (double t = 0.0; t < h; t += 0.1) {
        // The last step is cut short to end at h: 0.25 cm is summed as 0.1, 0.1 and 0.05. Each
        // slice of the chart is weighted with the factor at its middle.
        const double step = std::min(0.1, h - t);
        const double mid = t + step / 2.0;
        sum += (test::ChartLitres(maker, t + step) - test::ChartLitres(maker, t)) *
               (1.0 + b * std::sin(M_PI * mid / 150.0));
      }
      return count * sum;
    };
  }
  // The chart is that of one tank and the count multiplies it, just as the true litres above are
  // multiplied by two.
  const StoredChart stored{.id = 7, .source = "behaelter.csv", .chart = maker, .count = count};
  const HistoryPlan plan{
      .truth = real, .deliveries = First(static_cast<std::size_t>(deliveries)), .usePerDay = real.Full() / 400.0};
  TankLog log = test::MakeHistory(Entered(TankShape{.count = count}, stored), plan, NowUtc());
  // The readings must name the chart they were entered with. With another id they would belong to
  // another description and pair with no delivery.
  for (ReadingEntry& entry : log.readings)
    entry.chartId = stored.id;
  const Calibration fit = Calibrate(log, Derived(log));
  QVERIFY2(fit.kind == CalibrationKind::Offered, fit.reason.c_str());
  QVERIFY(fit.chart.has_value());
  // The result has to be a valid chart in its own right, since it takes the place of the maker's;
  // the number of tanks is not part of the correction.
  QVERIFY(chart::IsMakerChart(fit.chart->chart));
  QCOMPARE(fit.chart->count, count);
  // The absolute value, because the row with 3 % less needs a correction downwards.
  QVERIFY(std::fabs(fit.largestCorrectionPercent) > 1.0);
  QVERIFY(fit.largestCorrectionPlusMinus > 0.0);
  double where = 0.0;
  const double worst = WorstPercent(ContentOf(fit.shape, fit.chart), real, 0.1, &where);
  QVERIFY2(worst < 1.0, qPrintable(QStringLiteral("%1 % off at %2 cm").arg(worst).arg(where)));
  // Uncorrected, the chart is that far off.
  const double before = WorstPercent(ContentOf(log.tank), real, 0.1, &where);
  QVERIFY(before > 2.0);
}

void CalibrationTest::deliveriesArePairedWithNearReadings()
{
  const TankShape shape{.diameter = 2.0, .length = 6.25};
  // A hundred days back, so that all entries, the last 749 hours later, lie in the past.
  const std::int64_t t = NowUtc() - 100 * 86400;
  const auto reading = [](std::int64_t id, std::int64_t time, double h) {
    return ReadingEntry{.id = id, .reading = {.timeUtc = time, .heightCm = h, .fromTop = false, .note = {}}};
  };
  const auto delivery = [](std::int64_t id, std::int64_t time, double litres) {
    return DeliveryEntry{.id = id,
                         .delivery = {.timeUtc = time, .litres = litres, .pricePer100Litres = {}, .note = {}}};
  };
  TankLog log{.tank = Entered(shape), .readings = {}, .deliveries = {}, .degreeDays = {}};
  // The times lie close to both sides of the limit of 48 hours: 47 hours before a delivery is near
  // enough, 49 hours is not. The other cases are two deliveries between the same readings and
  // deliveries at the very time of a reading.
  log.readings = {reading(1, t, 60.0),                 // 47 h before delivery 101: paired
                  reading(2, t + 48 * Hour, 120.0),    // 1 h after it
                  reading(3, t + 200 * Hour, 110.0),   // 49 h before 102: too early
                  reading(4, t + 250 * Hour, 150.0),   //
                  reading(5, t + 400 * Hour, 140.0),   // before 103 and 104: two deliveries between
                  reading(6, t + 410 * Hour, 180.0),   //
                  reading(7, t + 600 * Hour, 100.0),   // before 105, which is at the time of reading 8
                  reading(8, t + 610 * Hour, 130.0),   //
                  reading(9, t + 700 * Hour, 120.0),   // at the time of 106, after it; the one before is 90 h earlier
                  reading(10, t + 749 * Hour, 140.0)}; //
  // A delivery at the time of a reading counts as before it. That gives 105 the readings 7 and 8,
  // ten hours apart, but leaves 106 with reading 8, 90 hours earlier, as the one before it.
  log.deliveries = {delivery(101, t + 47 * Hour, 7000.0),  delivery(102, t + 249 * Hour, 3000.0),
                    delivery(103, t + 402 * Hour, 2000.0), delivery(104, t + 404 * Hour, 2000.0),
                    delivery(105, t + 610 * Hour, 3000.0), delivery(106, t + 700 * Hour, 2000.0)};
  const DerivedLog derived = Derived(log);
  const std::vector<DeliveryCheck> checks = DeliveryChecks(log, derived);
  QCOMPARE(checks.size(), std::size_t{2});
  QCOMPARE(checks[0].deliveryId, std::int64_t{101});
  QCOMPARE(checks[1].deliveryId, std::int64_t{105});
  // An index into the readings and not an id: place 7 holds the reading with id 8.
  QCOMPARE(checks[1].after, std::size_t{7});
  // The level rose from 60 to 120 cm, but oil was also used in the 48 hours between the two
  // readings. What was used is added to the rise, or every delivery would seem too small.
  const double rise = TankContent(120.0, shape).litres - TankContent(60.0, shape).litres;
  QCOMPARE(checks[0].measured, rise + checks[0].used);
  QVERIFY(checks[0].used >= 0.0);
  // The reading that completes a pair, and one that does not.
  QCOMPARE(CheckCompletedBy(log, derived, 8).value_or(DeliveryCheck{}).deliveryId, std::int64_t{105});
  QVERIFY(!CheckCompletedBy(log, derived, 7));
  QVERIFY(!CheckCompletedBy(log, derived, 4));
  // A reading entered with another description pairs with nothing.
  log.readings[1].chartId = 3;
  QCOMPARE(DeliveryChecks(log, Derived(log)).size(), std::size_t{1});
}

// One row or more for each reason to offer nothing: too few deliveries, no clear gain and a
// reading the fitted tank could not hold. The expected kind is stored as a plain int, which Qt
// Test can print when it differs.
void CalibrationTest::nothingIsOffered_data()
{
  QTest::addColumn<int>("deliveries");
  QTest::addColumn<double>("trueDiameter");
  QTest::addColumn<double>("strayReading"); // cm, a reading the fitted tank would not hold; 0: none
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("said"); // in the reason
  const int tooFew = static_cast<int>(CalibrationKind::TooFewDeliveries);
  QTest::newRow("one delivery") << 1 << 2.04 << 0.0 << tooFew << "davor und danach; es gibt eine.";
  QTest::newRow("two deliveries") << 2 << 2.04 << 0.0 << tooFew << "davor und danach; es sind 2.";
  // True and entered diameter are both 2 m, so there are enough deliveries but nothing to correct.
  QTest::newRow("the measures are right")
      << 5 << 2.0 << 0.0 << static_cast<int>(CalibrationKind::NotClearlyBetter) << "";
  // The stray reading of 198 cm fits the tank as entered, 200 cm high, but not one fitted to about
  // 194 cm. The deliveries alone would allow the fit; this reading forbids it.
  QTest::newRow("a reading above the fitted tank")
      << 5 << 1.94 << 198.0 << static_cast<int>(CalibrationKind::ReadingOutside) << "";
}

void CalibrationTest::nothingIsOffered()
{
  QFETCH(int, deliveries);
  QFETCH(double, trueDiameter);
  QFETCH(double, strayReading);
  QFETCH(int, kind);
  QFETCH(QString, said);
  const TrueTank real = test::TrueShape(TankShape{.diameter = trueDiameter, .length = 6.25});
  const HistoryPlan plan{
      .truth = real, .deliveries = First(static_cast<std::size_t>(deliveries)), .usePerDay = real.Full() / 400.0};
  TankLog log = test::MakeHistory(Entered(TankShape{.diameter = 2.0, .length = 6.25}), plan, NowUtc());
  if (strayReading > 0.0) {
    // A mark read wrongly, long before the deliveries.
    log.readings.insert(log.readings.begin(),
                        ReadingEntry{.id = 999,
                                     .reading = {.timeUtc = log.readings.front().reading.timeUtc - 40 * 86400,
                                                 .heightCm = strayReading,
                                                 .fromTop = false,
                                                 .note = {}}});
  }
  const Calibration fit = Calibrate(log, Derived(log));
  QCOMPARE(static_cast<int>(fit.kind), kind);
  // Whatever the kind, a refusal must come with a reason that can be shown to the user.
  QVERIFY(!fit.reason.empty());
  QVERIFY2(QString::fromStdString(fit.reason).contains(said), fit.reason.c_str());
}

void CalibrationTest::uncertaintyShrinksWithDeliveries()
{
  // A sphere has only its diameter to fit, so the two uncertainties are of the same single
  // measure.
  const TrueTank real = test::TrueShape(TankShape{.form = TankForm::Sphere, .diameter = 2.04});
  const auto plusMinus = [&](std::size_t n) {
    const HistoryPlan plan{.truth = real, .deliveries = First(n), .usePerDay = real.Full() / 400.0};
    const TankLog log =
        test::MakeHistory(Entered(TankShape{.form = TankForm::Sphere, .diameter = 2.0}), plan, NowUtc());
    const Calibration fit = Calibrate(log, Derived(log));
    return fit.diameter.value_or(FittedMeasure{}).plusMinus;
  };
  // Three deliveries are the fewest that are fitted at all. Its uncertainty must be above zero, as
  // a fit that claimed to be exact would make the comparison with six worthless.
  const double three = plusMinus(3);
  const double six = plusMinus(6);
  QVERIFY(three > 0.0);
  QVERIFY(six < three);
}

// In a real Tankbuch: the corrected chart is a new version that every
// reading of the old one takes, and taking it back restores the litres to
// the last digit; a tank described anew since is not taken back.
void CalibrationTest::chartAppliedAndTakenBack()
{
  // Declared before the Tankbuch and so destroyed after it: the file is closed before its folder
  // is deleted.
  QTemporaryDir folder;
  OpenOutcome opened = Tankbuch::Open(folder.filePath(QStringLiteral("tankbuch.sqlite")).toStdString());
  QVERIFY2(opened.book, opened.error.c_str());
  Tankbuch& book = *opened.book;
  const chart::MakerChart maker = test::RoundedBatteryChart();
  const TankInput input{.name = "Batterie",
                        .shape = TankShape{.count = 2},
                        .reserveLitres = {},
                        .energyKwhPerLitre = {},
                        .forecast = {.use = TankUse::Even, .hotWaterPercent = 15.0, .leadTimeDays = 14},
                        .chart = StoredChart{.id = 0, .source = "behaelter.csv", .chart = maker, .count = 2}};
  const Saved tank = book.SaveTank(input);
  QVERIFY(tank.saved);
  // The lambda refers to the chart above instead of copying it, so the chart must outlive every
  // use of this tank. At 75 cm the true litres are 4 % over the chart, at 150 cm they agree.
  TrueTank real{
      .litres = [&](double h) { return 2.0 * test::ChartLitres(maker, h) * (1.0 + 0.04 * std::sin(M_PI * h / 150.0)); },
      .heightCm = 150.0};
  const HistoryPlan plan{.truth = real, .deliveries = First(5), .usePerDay = real.Full() / 400.0};
  const test::EntryInputs made = test::InputsOf(test::MakeHistory(TankRecord{}, plan, NowUtc()));
  QVERIFY(book.AddEntries(tank.id, made.readings, made.deliveries, NowUtc()).saved);
  // Loads the log from the Tankbuch at each call, so what is compared is what was stored. A
  // reading without litres gets -1, which keeps the list in step with the readings and fails the
  // comparison with the true litres.
  const auto litres = [&]() {
    const TankLog log = *book.Load(tank.id).value;
    std::vector<double> each;
    for (const DerivedReading& reading : Derived(log).readings)
      each.push_back(reading.litres.value_or(-1.0));
    return std::pair(log, each);
  };
  const auto [before, entered] = litres();
  const Calibration fit = Calibrate(before, Derived(before));
  QVERIFY2(fit.kind == CalibrationKind::Offered, fit.reason.c_str());
  // The tank the fit was made from goes along with the fit, so that the Tankbuch can tell whether
  // it is still described that way.
  QVERIFY(book.ApplyCalibration(before.tank, fit.shape, fit.chart, NowUtc()).saved);
  // A query that fails counts as 0 and fails the comparison.
  QCOMPARE(book.Calibrations(tank.id).value.value_or(0), 1);
  // The fit was made from the description before: applied twice, it is refused.
  QVERIFY(!book.ApplyCalibration(before.tank, fit.shape, fit.chart, NowUtc()).saved);
  const auto [after, calibrated] = litres();
  QVERIFY(after.tank.chart->id != before.tank.chart->id);
  // No reading refers to the old chart any more, so the log has no older one to bring along.
  QVERIFY(after.olderCharts.empty());
  for (std::size_t i = 0; i < after.readings.size(); ++i) {
    QCOMPARE(after.readings[i].chartId, after.tank.chart->id);
    const double right = real.litres(after.readings[i].reading.heightCm);
    QVERIFY(std::fabs(calibrated[i] - right) / right < 0.01);
    // Every reading must have moved; one left with the old chart could still be within 1 % of the
    // truth near the bottom or the top, where the chart is right.
    QVERIFY(calibrated[i] != entered[i]);
  }
  QVERIFY(book.TakeBackCalibration(tank.id).saved);
  const auto [back, restored] = litres();
  // The id is the old one again: the former chart itself is back in use, not a copy of its values.
  QCOMPARE(back.tank.chart->id, before.tank.chart->id);
  QCOMPARE(restored, entered);
  QVERIFY(!book.TakeBackCalibration(tank.id).saved);

  // Applied, then the owner gives the tank new measures: nothing is taken back.
  QVERIFY(book.ApplyCalibration(back.tank, fit.shape, fit.chart, NowUtc()).saved);
  // The name stays "Batterie", so saving changes the same tank instead of adding another. The
  // chart is dropped, and from here on the tank is described by its measures.
  TankInput measured = input;
  measured.chart.reset();
  measured.shape = TankShape{.form = TankForm::Upright, .diameter = 1.0, .length = 1.5, .count = 2};
  QVERIFY(book.SaveTank(measured).saved);
  const Saved refused = book.TakeBackCalibration(tank.id);
  QVERIFY(!refused.saved);
  QVERIFY(refused.error.find("anders beschrieben") != std::string::npos);
  // The refusal must leave the owner's new measures in place: the diameter is still the 1 m just
  // entered.
  QCOMPARE(book.FindTank("Batterie").value->shape.diameter, 1.0);
}

QTEST_GUILESS_MAIN(CalibrationTest)
#include "calibration_test.moc"
