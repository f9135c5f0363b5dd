// SPDX-License-Identifier: GPL-3.0-or-later
// The forecast's use model against histories made by a generator of its own
// here: the heating shares, the hot water, deliveries, leap years and the
// clock changes of local time, and the readings a dipstick gives.

#include "calc/fill_height.h"
#include "tankbuch/book_import.h"
#include "tankbuch/book_report.h"
#include "tankbuch/degree_days.h"
#include "tankbuch/derived_entries.h"
#include "tankbuch/entry_checks.h"
#include "tankbuch/forecast_model.h"
#include "tankbuch/forecast_text.h"
#include "tankbuch/heating_seasons.h"
#include "tankbuch/report_numbers.h"
#include "tankbuch/time_text.h"
#include "tests/household_simulation.h"

#include <QFile>
#include <QTest>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

using namespace pegulon;

namespace {

// Checks the forecast against use that is known exactly: a generator computes litres from monthly
// heating shares and hot water, Make turns them into tank heights and deliveries, and DeriveLog
// has to recover the use from those heights. Expected values come from the same Generator object
// or from constants written in the tests, not from the model under test. Local times go through
// the C library's zone, so main sets Europe/Berlin before any test or data function runs. Tests
// that need a changed book edit the returned log first and derive afterwards, because a DerivedLog
// describes the log as it was passed in.
constexpr std::int64_t Day = 86400;
// Used both to turn the generator's litres into heights and as the tank in the log, so that
// DeriveLog converts back with the same shape. Two different shapes would show up as errors in the
// fitted use.
const TankShape Kloepper{.diameter = 1.6, .length = 3.75, .ends = KloepperEnds};

// The local time of that day and hour, 8 o'clock where none is given.
std::int64_t Local(int year, int month, int day, int hour = 8) { return simulation::LocalNoon(year, month, day, hour); }

// The generator: u(day) = B + K · share(month) / days(month), spread evenly
// over the local day, whatever its length; own degree days where given.
struct Generator {
  double annual = 3000.0;  // litres a year
  double hotWater = 15.0;  // percent
  bool even = false;       // the same every day
  double coldFactor = 1.0; // December's heating times this (weather unlike the mean)
  // Litres a day that do not depend on the weather. With the defaults 0.15 · 3000 / 365 = 1.23 l;
  // with even use the whole 3000 / 365 = 8.22 l, and hotWater is ignored.
  double Base() const { return even ? annual / 365.0 : hotWater / 100.0 * annual / 365.0; }
  // Litres for one per mille of the heating year, the K that the fit has to find. With the
  // defaults 0.85 · 3000 / 1000 = 2.55 l, so a January day heats with 2.55 · 170 / 31 = 14.0 l.
  double PerMille() const { return even ? 0.0 : (1.0 - hotWater / 100.0) * annual / 1000.0; }

  static double Share(int year, int month)
  {
    // January to December in per mille, adding up to 1000; the three summer months split 40
    // between them. They are written out here rather than taken from the model's table, so that a
    // changed table there makes the tests fail.
    static constexpr double shares[] = {170, 150, 130, 80, 40, 40.0 / 3, 40.0 / 3, 40.0 / 3, 30, 80, 120, 160};
    // The month's length depends on the year: the February share of 150 is spread over 28 or 29
    // days.
    const auto last = std::chrono::year_month_day_last(std::chrono::year(year),
                                                       std::chrono::month_day_last(std::chrono::month(month)));
    return shares[month - 1] / static_cast<unsigned>(last.day());
  }
  // A coldFactor other than 1 changes the year's total as well: at 2.0 the shares add up to 1160,
  // so the use is then more than `annual`.
  double Weather(int year, int month) const { return Share(year, month) * (month == 12 ? coldFactor : 1.0); }

  // Litres used from one time to another, day by local day.
  double Used(std::int64_t from, std::int64_t to) const
  {
    // Hot water runs with elapsed time, so a 25-hour day takes 25/24 of it, while the heating
    // below takes one daily share however long the day is. For `to` before `from` this term turns
    // negative but the loop does not run, so callers must pass the times in order.
    double used = Base() * static_cast<double>(to - from) / Day;
    for (std::int64_t t = from; t < to;) {
      const auto when = static_cast<std::time_t>(t);
      std::tm parts{};
      localtime_r(&when, &parts);
      // Both ends are local midnights found through the calendar. Adding 86400 s instead would
      // miss midnight on the two days of the clock change.
      const std::int64_t start = Local(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, 0);
      const std::int64_t end = Local(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday + 1, 0);
      // The first and last day may be partial and count by the fraction of their own length: from
      // 08:00 to midnight on a normal day is 16/24 of the share.
      const std::int64_t upTo = std::min(end, to);
      used += PerMille() * Weather(parts.tm_year + 1900, parts.tm_mon + 1) * static_cast<double>(upTo - t) /
              static_cast<double>(end - start);
      t = upTo;
    }
    return used;
  }
};

// `truth` has one element for each reading in `log`, in the same order, and keeps the unrounded
// litres even where the heights are rounded. finalLitres belongs to the last reading, not to
// `now`, which is two days later.
struct History {
  TankLog log;
  std::vector<std::pair<std::int64_t, double>> truth; // every reading's litres
  std::int64_t now = 0;
  double finalLitres = 0.0;
};

// Readings every step from start for count steps, deliveries at the given
// times; heights exact or rounded to 0,1 cm as a dipstick is read.
History Make(const Generator& g, std::int64_t start, int count, std::int64_t step, double startLitres,
             const std::vector<std::pair<std::int64_t, double>>& deliveries, bool dipstick, TankUse use,
             double hotWater)
{
  History history;
  // The tank gets the use and hot water percentage passed in, separately from the generator's own.
  // The 14 days of lead time return in the check of the order time.
  history.log.tank = TankRecord{.id = 1,
                                .name = "Keller",
                                .shape = Kloepper,
                                .reserveLitres = std::nullopt,
                                .energyKwhPerLitre = std::nullopt,
                                .forecast = {.use = use, .hotWaterPercent = hotWater, .leadTimeDays = 14}};
  double litres = startLitres;
  std::int64_t t = start;
  std::size_t next = 0;
  for (int i = 0; i < count; ++i) {
    const std::int64_t at = start + i * step;
    // Deliveries must be sorted by time and not lie before `start`, since this walks them once
    // alongside the readings. One at the very time of a reading is added before that reading is
    // taken; one after the last reading is never reached and does not enter the log.
    for (; next < deliveries.size() && deliveries[next].first <= at; ++next) {
      // The use up to the delivery is taken off first and `t` moved there, so that the step to the
      // reading covers just the rest of the interval and nothing is counted twice.
      litres -= g.Used(t, deliveries[next].first);
      t = deliveries[next].first;
      litres += deliveries[next].second;
      history.log.deliveries.push_back(DeliveryEntry{
          .id = static_cast<std::int64_t>(next + 1),
          .delivery = {.timeUtc = t, .litres = deliveries[next].second, .pricePer100Litres = {}, .note = {}}});
    }
    litres -= g.Used(t, at);
    t = at;
    double height = FillHeight(litres, Kloepper).height;
    // Rounding moves a height by up to 0.05 cm. It touches neither `litres` nor `truth`, so the
    // errors do not add up from reading to reading.
    if (dipstick)
      height = std::round(height * 10.0) / 10.0;
    history.log.readings.push_back(
        ReadingEntry{.id = i + 1, .reading = {.timeUtc = at, .heightCm = height, .fromTop = false, .note = {}}});
    history.truth.emplace_back(at, litres);
  }
  // The forecast is asked for two days after the last reading, so the model has to carry the
  // content forward from that reading to `now`.
  history.now = t + 2 * Day;
  history.finalLitres = litres;
  return history;
}

// Days since 1970 of a time's local date, and its local time of day in seconds.
int LocalDay(std::int64_t time)
{
  const auto t = static_cast<std::time_t>(time);
  std::tm parts{};
  localtime_r(&t, &parts);
  const std::chrono::year_month_day date{std::chrono::year(parts.tm_year + 1900),
                                         std::chrono::month(static_cast<unsigned>(parts.tm_mon + 1)),
                                         std::chrono::day(static_cast<unsigned>(parts.tm_mday))};
  return static_cast<int>(std::chrono::sys_days(date).time_since_epoch().count());
}

int TimeOfDay(std::int64_t time)
{
  const auto t = static_cast<std::time_t>(time);
  std::tm parts{};
  localtime_r(&t, &parts);
  return parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec;
}

// When the generator's content falls to litres, hour by hour from the last reading.
std::int64_t TruthDownTo(const Generator& g, std::int64_t from, double content, double litres)
{
  // Ends because some use is left in any hour: even use has a base, and the heating share is above
  // zero in all twelve months. Content already at or below `litres` returns `from` unchanged.
  std::int64_t t = from;
  while (content > litres) {
    const double used = g.Used(t, t + 3600);
    if (content - used <= litres)
      return t + static_cast<std::int64_t>((content - litres) / used * 3600.0);
    // Within the last hour the time is interpolated: with 0.3 l to go and 0.6 l used in that hour,
    // it is 1800 s after the hour began.
    content -= used;
    t += 3600;
  }
  return t;
}

// What the straight line through the readings since the last delivery says,
// for the message when the model misses.
std::string StraightLineDate(const History& h, const DerivedLog& derived)
{
  // A delivery breaks the line, so older readings get a negative x and are skipped. With no
  // delivery x counts from the epoch and all readings take part.
  const std::int64_t since = h.log.deliveries.empty() ? 0 : h.log.deliveries.back().delivery.timeUtc;
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < h.log.readings.size(); ++i) {
    const double x = static_cast<double>(h.log.readings[i].reading.timeUtc - since) / Day;
    if (x < 0 || !derived.readings[i].litres)
      continue;
    const double y = *derived.readings[i].litres;
    n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
  }
  if (n < 2)
    return "keine";
  // Least squares slope in litres a day, then the line solved for the reserve. Readings of 1000 l
  // on day 0 and 900 l on day 10 give a slope of -10; a reserve of 300 l is then reached on day
  // 70. A line that does not fall never gets there, hence the check of the slope before x is used.
  const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  const double x = (derived.reserveLitres - (sy - slope * sx) / n) / slope;
  return slope < 0 ? LocalIsoDateText(since + static_cast<std::int64_t>(x * Day)) : "keine";
}

} // namespace

class ForecastTest : public QObject {
  Q_OBJECT

private slots:
  void yearSumsTo1000()
  {
    // These eleven years include the leap years 2024, 2028 and 2032, where the same monthly shares
    // are spread over 366 days.
    for (int year = 2023; year <= 2033; ++year) {
      // The calendar is built a day wider on both sides, so the sums asked for do not touch its
      // edges.
      const HeatingCalendar calendar(Local(year, 1, 1, 0) - Day, Local(year + 1, 1, 1, 0) + Day, {}, 0);
      const double sum = calendar.SharesBetween(Local(year, 1, 1, 0), Local(year + 1, 1, 1, 0));
      QVERIFY2(std::fabs(sum - 1000.0) < 1e-9, qPrintable(QStringLiteral("%1: %2").arg(year).arg(sum, 0, 'g', 17)));
      // A day of 23 or 25 hours holds one day's share, as any other.
      const double march = calendar.SharesBetween(Local(year, 3, 1, 0), Local(year, 4, 1, 0));
      // March holds the 23-hour day in this time zone; a calendar counting in units of 86400 s
      // would fall short of 130 here.
      QVERIFY(std::fabs(march - 130.0) < 1e-9);
    }
    // The same month in a leap year and a common one: about 5.17 against 5.36 per mille a day.
    QCOMPARE(DailySharePerMille(2028, 2), 150.0 / 29.0);
    QCOMPARE(DailySharePerMille(2027, 2), 150.0 / 28.0);
  }

  void forecastMeetsTheGenerator_data()
  {
    // Names and types must match the QFETCH lines of the test. The qint64 casts in the rows are
    // needed because Qt compares exact types, and std::int64_t can be `long` where qint64 is `long
    // long`.
    QTest::addColumn<double>("hotWater");
    QTest::addColumn<bool>("even");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<double>("startLitres");
    QTest::addColumn<qint64>("deliveryAt"); // 0: none
    QTest::addColumn<double>("delivered");

    const qint64 week = 7 * Day;
    // Weekly readings to 15 December. The delivery comes at noon on 10 November, a few hours after
    // that day's reading, so it falls into the interval that ends a week later.
    QTest::newRow("autumn, a delivery in November") << 15.0 << false << qint64(Local(2026, 9, 1)) << 16 << week
                                                    << 3000.0 << qint64(Local(2026, 11, 10, 12)) << 3000.0;
    QTest::newRow("winter only, the share holds")
        << 15.0 << false << qint64(Local(2026, 11, 2)) << 12 << week << 6000.0 << qint64(0) << 0.0;
    QTest::newRow("no hot water") << 0.0 << false << qint64(Local(2026, 10, 1)) << 10 << week << 5000.0 << qint64(0)
                                  << 0.0;
    // Last reading on 7 December: the readings run from months with small heating shares into ones
    // with large shares, and base use and heating can be told apart.
    QTest::newRow("half hot water, summer to winter")
        << 50.0 << false << qint64(Local(2026, 6, 1)) << 28 << week << 4000.0 << qint64(Local(2026, 10, 20)) << 2500.0;
    // Last reading on 3 January 2028, so the forecast starts shortly before a February of 29 days.
    QTest::newRow("into the leap February")
        << 15.0 << false << qint64(Local(2027, 10, 4)) << 14 << week << 6500.0 << qint64(0) << 0.0;
    // The reading on 25 October is at the first 02:00, still summer time, and the delivery at
    // 03:00 winter time. Two hours pass between them though the clock moves on by one.
    QTest::newRow("daily across the October clock change")
        << 15.0 << false << qint64(Local(2026, 10, 15, 2)) << 30 << qint64(Day) << 2500.0
        << qint64(Local(2026, 10, 25, 3)) << 1000.0;
    QTest::newRow("across the March clock change")
        << 20.0 << false << qint64(Local(2027, 3, 1, 7)) << 40 << qint64(Day) << 6000.0 << qint64(0) << 0.0;
    // With even use the hot water percentage plays no part in the generator.
    QTest::newRow("even use across deliveries")
        << 0.0 << true << qint64(Local(2026, 9, 1)) << 12 << week << 3000.0 << qint64(Local(2026, 10, 1)) << 2000.0;
  }

  void forecastMeetsTheGenerator()
  {
    QFETCH(double, hotWater);
    QFETCH(bool, even);
    QFETCH(qint64, start);
    QFETCH(int, count);
    QFETCH(qint64, step);
    QFETCH(double, startLitres);
    QFETCH(qint64, deliveryAt);
    QFETCH(double, delivered);
    const Generator g{.annual = 3000.0, .hotWater = hotWater, .even = even, .coldFactor = 1.0};
    std::vector<std::pair<std::int64_t, double>> deliveries;
    if (deliveryAt != 0)
      deliveries.emplace_back(deliveryAt, delivered);
    const History h =
        Make(g, start, count, step, startLitres, deliveries, false, even ? TankUse::Even : TankUse::Heating, hotWater);
    const DerivedLog derived = DeriveLog(h.log, DeriveOptions{.now = h.now, .energyKwhPerLitre = std::nullopt});
    const Forecast& f = derived.forecast;
    QCOMPARE(f.kind, ForecastKind::Reaches);
    const std::int64_t truth = TruthDownTo(g, h.truth.back().first, h.finalLitres, derived.reserveLitres);
    QVERIFY2(std::llabs(f.reserveTime - truth) <= Day,
             qPrintable(QStringLiteral("model %1, generator %2, a straight line %3")
                            .arg(QString::fromStdString(LocalIsoText(f.reserveTime)),
                                 QString::fromStdString(LocalIsoText(truth)),
                                 QString::fromStdString(StraightLineDate(h, derived)))));
    // 14 calendar days before, at the same time of day, whatever the clocks do.
    QCOMPARE(LocalDay(f.reserveTime) - LocalDay(f.orderTime), 14);
    QCOMPARE(TimeOfDay(f.orderTime), TimeOfDay(f.reserveTime));
    // Up to the fill limit on the day it comes, 14 days after the order, in whole 100 l.
    QCOMPARE(LocalDay(f.deliveryTime) - LocalDay(std::max(f.orderTime, h.now)), 14);
    const double atDelivery = std::max(0.0, h.finalLitres - g.Used(h.truth.back().first, f.deliveryTime));
    const double expected = std::floor((0.95 * *derived.fullLitres - atDelivery) / 100.0) * 100.0;
    QVERIFY2(std::fabs(f.orderLitres - expected) <= 100.0, qPrintable(QString::number(f.orderLitres)));
    QCOMPARE(std::fmod(f.orderLitres, 100.0), 0.0);
    QVERIFY(std::fabs(f.litresPerDay - (g.Used(h.now, h.now + Day))) < 0.02 * f.litresPerDay + 0.05);
    // The model's content at a reading's time is that reading.
    const std::size_t middle = h.truth.size() / 2;
    QVERIFY(std::fabs(*derived.model.LitresAt(h.truth[middle].first) - h.truth[middle].second) < 1e-6);
  }

  // Heights as a dipstick reads them, to 0,1 cm: K within 1 %.
  void fitRecoversTheHeatingFromDipstickReadings_data()
  {
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("weeks");
    QTest::addColumn<double>("hotWater");
    QTest::newRow("a winter, the share holds") << qint64(Local(2026, 11, 2)) << 20 << 15.0;
    QTest::newRow("spring to autumn, the share fitted") << qint64(Local(2027, 3, 1)) << 36 << 25.0;
  }

  void fitRecoversTheHeatingFromDipstickReadings()
  {
    QFETCH(qint64, start);
    QFETCH(int, weeks);
    QFETCH(double, hotWater);
    const Generator g{.annual = 3500.0, .hotWater = hotWater, .even = false, .coldFactor = 1.0};
    // The tank is given the same hot water percentage the generator uses. The K to be found is
    // 0.85 · 3.5 = 2.975 l in the first row and 0.75 · 3.5 = 2.625 l in the second, so 1 % is
    // about 0.03 l.
    const History h = Make(g, start, weeks, 7 * Day, 6500.0, {}, true, TankUse::Heating, hotWater);
    const DerivedLog derived = DeriveLog(h.log, DeriveOptions{.now = h.now, .energyKwhPerLitre = std::nullopt});
    const UseModel& model = derived.model.Use();
    QVERIFY2(std::fabs(model.litresPerMille / g.PerMille() - 1.0) < 0.01,
             qPrintable(QStringLiteral("K %1, made with %2").arg(model.litresPerMille).arg(g.PerMille())));
  }

  // A rise with no delivery in the book is marked, and the fit goes on without it.
  void riseWithoutDeliveryIsLeftOut()
  {
    const Generator g{.annual = 3000.0, .hotWater = 15.0, .even = false, .coldFactor = 1.0};
    History h =
        Make(g, Local(2026, 11, 2), 12, 7 * Day, 3000.0, {{Local(2026, 12, 1), 2000.0}}, false, TankUse::Heating, 15.0);
    // The heights keep the jump: between 30 November and 7 December the content rises by roughly
    // 1900 l, the 2000 l delivered less a week's use.
    h.log.deliveries.clear(); // the delivery was never written down
    const DerivedLog derived = DeriveLog(h.log, DeriveOptions{.now = h.now, .energyKwhPerLitre = std::nullopt});
    int marked = 0;
    for (const DerivedReading& reading : derived.readings) {
      marked += reading.missingDelivery ? 1 : 0;
      // A marked reading must carry no consumption, and an unmarked one that has it must show a
      // positive value, so the rise does not turn up as negative use.
      QVERIFY(!reading.missingDelivery || !reading.consumption);
      QVERIFY(!reading.consumption || *reading.consumption > 0.0);
    }
    QCOMPARE(marked, 1);
    QVERIFY(LogAsText(h.log, derived).find("Lieferung fehlt?") != std::string::npos);
    QVERIFY(LogAsJson(h.log, derived).find("\"lieferung_fehlt\":true") != std::string::npos);
    // Twelve readings make eleven intervals, and the one with the rise is dropped. The remaining
    // ten still give K almost exactly.
    QCOMPARE(derived.model.Use().intervals, 10);
    QVERIFY(std::fabs(derived.model.Use().litresPerMille / g.PerMille() - 1.0) < 1e-6);
  }

  // Intervals under 12 hours join the next; too few readings say what is needed.
  void shortIntervalsAndTooFewReadings_data()
  {
    QTest::addColumn<QList<qint64>>("hoursAfterStart");
    QTest::addColumn<int>("intervals");
    QTest::addColumn<bool>("dated");
    QTest::newRow("one reading") << QList<qint64>{0} << 0 << false;
    QTest::newRow("two within 12 hours") << QList<qint64>{0, 11} << 0 << false;
    QTest::newRow("a short one joins the next") << QList<qint64>{0, 2, 30} << 1 << false;
    QTest::newRow("a short last one joins the one before") << QList<qint64>{0, 24, 26} << 1 << false;
    // Under 3 days, or about 1 cm of this tank in 4 days: no date.
    QTest::newRow("two whole days") << QList<qint64>{0, 24, 48} << 2 << false;
    QTest::newRow("four days, a centimetre") << QList<qint64>{0, 48, 96} << 2 << false;
    QTest::newRow("a short one joins, then 20 days") << QList<qint64>{0, 2, 480} << 1 << true;
    QTest::newRow("older than a year") << QList<qint64>{-9000, -8990, 0} << 0 << false;
  }

  void shortIntervalsAndTooFewReadings()
  {
    QFETCH(QList<qint64>, hoursAfterStart);
    QFETCH(int, intervals);
    QFETCH(bool, dated);
    const Generator g{.annual = 3000.0, .hotWater = 15.0, .even = false, .coldFactor = 1.0};
    const std::int64_t start = Local(2026, 12, 1);
    TankLog log;
    log.tank = TankRecord{.id = 1,
                          .name = "K",
                          .shape = Kloepper,
                          .reserveLitres = std::nullopt,
                          .energyKwhPerLitre = std::nullopt,
                          .forecast = {}};
    for (const qint64 hours : hoursAfterStart) {
      const std::int64_t t = start + hours * 3600;
      const double litres = 5000.0 - g.Used(start - 400 * Day, t) + g.Used(start - 400 * Day, start);
      log.readings.push_back(ReadingEntry{
          .id = 0,
          .reading = {.timeUtc = t, .heightCm = FillHeight(litres, Kloepper).height, .fromTop = false, .note = {}}});
    }
    const DerivedLog derived =
        DeriveLog(log, DeriveOptions{.now = start + (hoursAfterStart.back() + 12) * 3600, .energyKwhPerLitre = {}});
    QCOMPARE(derived.model.Use().intervals, intervals);
    if (!dated) {
      QCOMPARE(derived.forecast.kind, ForecastKind::TooFewReadings);
      QCOMPARE(ForecastSentence(derived.forecast),
               std::string("Keine Prognose: zu wenig Peilungen für eine Prognose; dafür braucht es Peilungen aus den "
                           "letzten 365 Tagen über mindestens 3 Tage, in denen der Ölstand um mindestens 2 cm "
                           "gefallen ist."));
      const std::string json = ForecastAsJson(log, derived);
      QVERIFY2(json.find("\"datum\":null") != std::string::npos && json.find("\"tage\":null") != std::string::npos,
               json.c_str());
    } else {
      QCOMPARE(derived.forecast.kind, ForecastKind::Reaches);
    }
  }

  // Measured degree days against the normal year: a December twice as cold
  // as the normal is read as such, and a mild one imported at half the
  // degree days gives a later date, not the same.
  void measuredDegreeDaysAgainstTheNormal()
  {
    // No hot water: the whole use scales with the heating.
    const Generator g{.annual = 3000.0, .hotWater = 0.0, .even = false, .coldFactor = 2.0};
    History h = Make(g, Local(2026, 10, 1), 12, 7 * Day, 6000.0, {}, false, TankUse::Heating, 0.0);
    const DerivedLog normal = DeriveLog(h.log, DeriveOptions{.now = h.now, .energyKwhPerLitre = std::nullopt});
    // The generator's weather in K·d: its per mille of the built-in normal year of 3 900 K·d.
    // Measured up to today, which has not ended.
    const auto now = static_cast<std::time_t>(h.now);
    std::tm today{};
    localtime_r(&now, &today);
    const std::int64_t todayStart = Local(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday, 0);
    const auto imported = [&](double scale) {
      std::vector<DegreeDays> days;
      for (std::int64_t t = Local(2026, 9, 1, 12); t < todayStart; t += Day) {
        const std::string date = LocalIsoDateText(t);
        const int year = std::stoi(date.substr(0, 4)), month = std::stoi(date.substr(5, 2));
        days.push_back(DegreeDays{.period = date, .value = scale * 3.9 * g.Weather(year, month)});
      }
      return days;
    };
    h.log.degreeDays = imported(1.0);
    const DerivedLog measured = DeriveLog(h.log, DeriveOptions{.now = h.now, .energyKwhPerLitre = std::nullopt});
    QVERIFY2(std::fabs(measured.model.Use().litresPerMille / g.PerMille() - 1.0) < 1e-6,
             qPrintable(QString::number(measured.model.Use().litresPerMille)));
    QVERIFY(std::fabs(normal.model.Use().litresPerMille / g.PerMille() - 1.0) > 0.05);
    QCOMPARE(measured.model.Use().measuredDays, static_cast<int>(h.log.degreeDays.size()));
    // The future is the normal year's: the generator's own future, whose December lies ahead.
    const Generator future{.annual = 3000.0, .hotWater = 0.0, .even = false, .coldFactor = 1.0};
    const std::int64_t truth = TruthDownTo(future, todayStart, h.finalLitres - g.Used(h.truth.back().first, todayStart),
                                           measured.reserveLitres);
    QVERIFY2(
        std::llabs(measured.forecast.reserveTime - truth) <= Day,
        qPrintable(QString::fromStdString(LocalIsoText(measured.forecast.reserveTime) + " " + LocalIsoText(truth))));
    // The same use in a winter measured at half the degree days is twice the use per K·d.
    h.log.degreeDays = imported(0.5);
    const DerivedLog mild = DeriveLog(h.log, DeriveOptions{.now = h.now, .energyKwhPerLitre = std::nullopt});
    QVERIFY(std::fabs(mild.model.Use().litresPerMille / (2.0 * g.PerMille()) - 1.0) < 1e-6);
    QVERIFY(mild.forecast.reserveTime < measured.forecast.reserveTime - 20 * Day);
    QVERIFY(ModelText(mild.forecast)
                .find("Gradtage: " + std::to_string(mild.model.Use().measuredDays) +
                      " Tage gemessen, sonst deutsches Normaljahr, 3\u202F900 Kd") != std::string::npos);
  }

  // The DWD's daily file: Gt20/15 of TMK, -999 skipped and counted; a
  // line it cannot be is refused with its number.
  // A month imported whole with some of its days from an outside sensor:
  // each of those days keeps its own value, the others share the rest of
  // the month's sum, and every day counts as measured.
  void monthWithSensorDays()
  {
    const pegulon::Weather weather({{.period = "2026-12", .value = 620.0},
                                    {.period = "2026-12-20", .value = 25.0},
                                    {.period = "2027-01-02", .value = 18.0}});
    QCOMPARE(weather.MeasuredKelvinDays(2026, 12, 20).value_or(-1), 25.0);
    QCOMPARE(weather.MeasuredKelvinDays(2026, 12, 1).value_or(-1), (620.0 - 25.0) / 30.0);
    QCOMPARE(weather.MeasuredKelvinDays(2027, 1, 2).value_or(-1), 18.0);
    QVERIFY(!weather.MeasuredKelvinDays(2027, 1, 3));
    double december = 0.0;
    for (int day = 1; day <= 31; ++day)
      december += weather.MeasuredKelvinDays(2026, 12, day).value_or(0.0);
    QCOMPARE(december, 620.0);
  }

  void dwdClimateFile_data()
  {
    QTest::addColumn<QByteArray>("change"); // appended to the excerpt
    QTest::addColumn<int>("wrongLine");
    QTest::addColumn<QString>("reason");
    QTest::newRow("as published") << QByteArray() << 0 << QString();
    QTest::newRow("a line cut short") << QByteArray("      433;20240411;   10;  -999;   3.2;eor\r\n") << 12
                                      << QStringLiteral("erwartet 19 Felder wie in der Kopfzeile, nicht 6");
    QTest::newRow("a day twice")
        << QByteArray("      433;20240402;   10;  -999;   3.2;    3;   0.0;   0;  -999;   0;   6.9;   7.4; 1003.49;   "
                      "4.4;  86.67;   6.8;   2.1;  -999;eor\n")
        << 12 << QStringLiteral("2024-04-02 steht zweimal in der Datei");
    QTest::newRow("no date") << QByteArray("      433;2024-04-11;   10;  -999;   3.2;    3;   0.0;   0;  -999;   0;   "
                                           "6.9;   7.4; 1003.49;   4.4;  86.67;   6.8;   2.1;  -999;eor\n")
                             << 12 << QStringLiteral("„2024-04-11“ ist kein Datum JJJJMMTT");
  }

  void dwdClimateFile()
  {
    QFETCH(QByteArray, change);
    QFETCH(int, wrongLine);
    QFETCH(QString, reason);
    QFile fixture(QStringLiteral(DWD_FIXTURE));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray text = fixture.readAll() + change;
    const DegreeDaysFile file =
        ReadDegreeDays(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    QCOMPARE(file.wrongLine, wrongLine);
    QCOMPARE(QString::fromStdString(file.reason), reason);
    if (wrongLine > 0) {
      QVERIFY(file.days.empty());
      return;
    }
    // 4,4 °C gives 15,6 K·d, 15,0 °C and warmer none; 4 April is not measured.
    const std::vector<std::pair<std::string, double>> expected = {
        {"2024-04-01", 15.6}, {"2024-04-02", 14.0}, {"2024-04-03", 7.5}, {"2024-04-05", 0.0}, {"2024-04-06", 0.0},
        {"2024-04-07", 10.0}, {"2024-04-08", 22.0}, {"2024-04-09", 5.9}, {"2024-04-10", 0.0}};
    QCOMPARE(file.days.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      QCOMPARE(file.days[i].period, expected[i].first);
      QCOMPARE(file.days[i].value, expected[i].second);
    }
    QCOMPARE(file.skippedDays, 1);
    QCOMPARE(DegreeDaysSummary(file.days, file.skippedDays), std::string("9 Tage, 75 Kd, 1 Tag ohne Wert"));
    // The form of one line a day stays as it was.
    const DegreeDaysFile plain = ReadDegreeDays("Datum;Gradtage\n2024-04-01;15,6\n2024-04-02;14.0\n");
    QCOMPARE(plain.days.size(), std::size_t{2});
    QCOMPARE(DegreeDaysSummary(plain.days, plain.skippedDays), std::string("2 Tage, 30 Kd"));
  }

  // Simulated households (household_simulation.h; the full set is
  // bench/forecast_bench): with measured degree days the error stays
  // within the weather's own spread, the range holds the futures' mean
  // about as often as it says, and no fitted share leaves 0 to 60 %.
  void simulatedHouseholds()
  {
    std::vector<double> errors, spreads, shares;
    int inRange = 0, dated = 0;
    std::uint64_t seed = 100;
    for (const double hotWater : {0.0, 30.0})
      for (const simulation::Readings readings :
           {simulation::Readings::Weekly, simulation::Readings::Irregular, simulation::Readings::Daily})
        for (const int historyDays : {365, 730})
          for (const int startMonth : {9, 1, 5}) {
            const simulation::Outcome o =
                simulation::Simulate({.annual = 3000.0,
                                      .hotWater = hotWater,
                                      .readings = readings,
                                      .rounded = (seed % 2) == 0,
                                      .historyDays = historyDays,
                                      .startMonth = startMonth,
                                      .degreeDays = simulation::DegreeDaysKnown::ImportedYears,
                                      .seed = seed++});
            if (o.fittedShare >= 0.0)
              shares.push_back(o.fittedShare);
            if (!o.dated)
              continue;
            ++dated;
            errors.push_back(std::fabs(o.errorDays));
            spreads.push_back(o.spreadDays);
            inRange += o.inRange ? 1 : 0;
          }
    QVERIFY2(dated >= 30, qPrintable(QString::number(dated)));
    const auto median = [](std::vector<double> v) {
      std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
      return v[v.size() / 2];
    };
    QVERIFY2(median(errors) <= 1.2 * median(spreads),
             qPrintable(QStringLiteral("error %1 d, spread %2 d").arg(median(errors)).arg(median(spreads))));
    QVERIFY2(inRange >= dated * 6 / 10, qPrintable(QStringLiteral("%1 of %2").arg(inRange).arg(dated)));
    QVERIFY(!shares.empty());
    for (const double share : shares)
      QVERIFY(share >= 0.0 && share <= 60.0);
  }

  // Seasons split at 1 July by the model's use; costs first in, first out;
  // the export's season rows are passed over when it is read back.
  void heatingSeasons()
  {
    const Generator g{.annual = 3000.0, .hotWater = 15.0, .even = false, .coldFactor = 1.0};
    const std::int64_t first = Local(2026, 3, 2);
    History h = Make(g, first, 40, 7 * Day, 5500.0, {{Local(2026, 10, 5), 1500.0}}, false, TankUse::Heating, 15.0);
    h.log.deliveries[0].delivery.pricePer100Litres = 120.0;
    // 5000 l of the first content came a day before the first reading, at 80 EUR; 500 l are older.
    h.log.deliveries.insert(
        h.log.deliveries.begin(),
        DeliveryEntry{.id = 9,
                      .delivery = {.timeUtc = first - Day, .litres = 5000.0, .pricePer100Litres = 80.0, .note = {}}});
    const DerivedLog derived = DeriveLog(h.log, DeriveOptions{.now = h.now, .energyKwhPerLitre = std::nullopt});
    const std::vector<HeatingSeason> seasons = HeatingSeasons(h.log, derived);
    QCOMPARE(seasons.size(), std::size_t{2});
    QCOMPARE(seasons[0].firstYear, 2025);
    QCOMPARE(SeasonName(seasons[1].firstYear), std::string("2026/27"));
    const std::int64_t july = Local(2026, 7, 1, 0);
    QVERIFY(std::fabs(seasons[0].litres - g.Used(first, july)) < 0.1);
    QVERIFY(std::fabs(seasons[1].litres - g.Used(july, h.truth.back().first)) < 0.1);
    QCOMPARE(seasons[1].kwh, seasons[1].litres * 10.0);
    // Its first 500 l have no price of their own: the first known one, 80 EUR, marked as estimated.
    QVERIFY(seasons[0].costEstimated && std::fabs(*seasons[0].cost - 0.8 * seasons[0].litres) < 1e-6);
    QVERIFY(!seasons[1].costEstimated && std::fabs(*seasons[1].cost - 0.8 * seasons[1].litres) < 1e-6);
    QVERIFY(SeasonsAsText(seasons).find("≈" + RoundedText(*seasons[0].cost, 2)) != std::string::npos);
    const std::string json = ForecastAsJson(h.log, derived);
    QVERIFY(json.find("\"kosten_geschaetzt\":true") != std::string::npos);
    // The 30-day line prices by the same rule: the seasons' cost over the same readings.
    double sum = 0.0;
    for (const DerivedReading& reading : derived.readings)
      sum += reading.cost.value_or(0.0);
    QVERIFY(std::fabs(sum - *seasons[0].cost - *seasons[1].cost) < 1e-6);
    for (const HeatingSeason& season : seasons)
      QVERIFY2(std::fabs(*season.weatherAdjusted / 3000.0 - 1.0) < 0.01,
               qPrintable(QString::number(*season.weatherAdjusted)));

    TankLog empty = h.log;
    empty.readings.clear();
    empty.deliveries.clear();
    const ImportPlan plan = PlanCsvImport(LogAsCsv(h.log, derived), empty, h.now);
    QVERIFY(plan.refused.empty());
    QCOMPARE(plan.readings.size(), h.log.readings.size());
    QCOMPARE(plan.deliveries.size(), h.log.deliveries.size());
  }

  // The room left at a time, from the model's content then.
  void freeLitresAtATime()
  {
    const Generator g{.annual = 3000.0, .hotWater = 15.0, .even = false, .coldFactor = 1.0};
    const History h = Make(g, Local(2026, 10, 1), 8, 7 * Day, 4000.0, {}, false, TankUse::Heating, 15.0);
    const DerivedLog derived = DeriveLog(h.log, DeriveOptions{.now = h.now, .energyKwhPerLitre = std::nullopt});
    // Eight days after `now`, so the answer has to come from the model carried forward and not
    // from a reading.
    const std::int64_t later = h.truth.back().first + 10 * Day;
    const double content = h.finalLitres - g.Used(h.truth.back().first, later);
    QVERIFY(std::fabs(*FreeLitresAt(derived, later) - (*derived.fullLitres - content)) < 1.0);
    QVERIFY(!FreeLitresAt(derived, h.truth.front().first - Day)); // before the first reading nothing is known
    // Just before a reading's time counts the reading before it, not that one.
    const std::int64_t at = h.truth[3].first;
    // The content here is the previous reading less a week of modelled use, which has to arrive at
    // this reading's litres to within 1 l.
    QVERIFY(std::fabs(*FreeLitresAt(derived, at) - (*derived.fullLitres - h.truth[3].second)) < 1.0);
  }
};

int main(int argc, char* argv[])
{
  // Has to come before the tests, as their dates and the clock changes they name are those of this
  // zone. tzset makes the C library take up the new value, since localtime_r need not do so by
  // itself.
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  QCoreApplication application(argc, argv);
  ForecastTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "forecast_test.moc"
