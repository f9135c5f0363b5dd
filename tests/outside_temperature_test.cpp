// SPDX-License-Identifier: GPL-3.0-or-later
// An outside sensor's day, with the times given rather than read from a
// clock: which days count, their mean of hourly means, the degree days of
// it, and the days of 23 and 25 hours in Central Europe.
#include "mqtt/outside_temperature.h"

#include <QTest>

#include <cmath>
#include <ctime>
#include <limits>

using namespace pegulon::mqtt;

namespace {

struct Event {
  int minute = 0;       // elapsed since local midnight
  double celsius = 0.0; // NaN: a payload that is no temperature
};
using Events = QList<Event>;

constexpr double NoTemperature = std::numeric_limits<double>::quiet_NaN();

std::int64_t LocalMidnight(int year, int month, int day)
{
  std::tm at{};
  at.tm_year = year - 1900;
  at.tm_mon = month - 1;
  at.tm_mday = day;
  at.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&at));
}

// Every so many minutes from one minute to the one before another, all at
// one temperature.
Events Every(int minutes, int from, int to, double celsius)
{
  Events events;
  for (int minute = from; minute < to; minute += minutes)
    events.append({.minute = minute, .celsius = celsius});
  return events;
}

Events Then(Events events, const Events& more)
{
  events.append(more);
  return events;
}

} // namespace

Q_DECLARE_METATYPE(Events)

class OutsideTemperatureTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void dayOfHours_data();
  void dayOfHours();
  void stopAndNextDay();
  void payloads_data();
  void payloads();
};

void OutsideTemperatureTest::initTestCase()
{
  qputenv("TZ", "Europe/Berlin");
  tzset();
}

void OutsideTemperatureTest::dayOfHours_data()
{
  QTest::addColumn<int>("month");
  QTest::addColumn<int>("day");
  QTest::addColumn<Events>("events");
  QTest::addColumn<int>("hours");
  QTest::addColumn<int>("hoursOfDay");
  QTest::addColumn<bool>("counts");
  QTest::addColumn<double>("mean");
  QTest::addColumn<double>("kelvinDays");
  const auto stopAt = [](int hour) { return Events{{.minute = hour * 60, .celsius = NoTemperature}}; };
  QTest::newRow("24 hours at 5 °C") << 1 << 12 << Every(20, 0, 24 * 60, 5.0) << 24 << 24 << true << 5.0 << 15.0;
  QTest::newRow("18 hours count") << 1 << 12 << Then(Every(20, 0, 18 * 60, -2.0), stopAt(18)) << 18 << 24 << true
                                  << -2.0 << 22.0;
  QTest::newRow("17 hours do not") << 1 << 12 << Then(Every(20, 0, 17 * 60, -2.0), stopAt(17)) << 17 << 24 << false
                                   << -2.0 << 22.0;
  QTest::newRow("a mean of 16 °C is no heating day")
      << 5 << 20 << Every(20, 0, 24 * 60, 16.0) << 24 << 24 << true << 16.0 << 0.0;
  // 60 messages at 0 °C in the first hour weigh as one hour: (0 + 23·12) / 24.
  QTest::newRow("a mean of hourly means")
      << 1 << 12 << Then(Every(1, 0, 60, 0.0), Every(60, 90, 24 * 60, 12.0)) << 24 << 24 << true << 11.5 << 8.5;
  // Home Assistant publishes a change only: each value stands for 3 hours.
  QTest::newRow("every 4 hours held") << 1 << 12 << Every(240, 30, 24 * 60, 3.0) << 24 << 24 << true << 3.0 << 17.0;
  QTest::newRow("every 6 hours, 16 hours")
      << 1 << 12 << Every(360, 30, 24 * 60, 3.0) << 16 << 24 << false << 3.0 << 17.0;
  QTest::newRow("spring forward: 23 hours") << 3 << 28 << Every(20, 0, 23 * 60, 8.0) << 23 << 23 << true << 8.0 << 12.0;
  QTest::newRow("fall back: 25 hours") << 10 << 31 << Every(20, 0, 25 * 60, 9.0) << 25 << 25 << true << 9.0 << 11.0;
  QTest::newRow("fall back: 18 of 25 hours")
      << 10 << 31 << Then(Every(20, 0, 18 * 60, 9.0), stopAt(18)) << 18 << 25 << true << 9.0 << 11.0;
  QTest::newRow("fall back: 17 of 25 hours")
      << 10 << 31 << Then(Every(20, 0, 17 * 60, 9.0), stopAt(17)) << 17 << 25 << false << 9.0 << 11.0;
}

void OutsideTemperatureTest::dayOfHours()
{
  QFETCH(int, month);
  QFETCH(int, day);
  QFETCH(Events, events);
  QFETCH(int, hours);
  QFETCH(int, hoursOfDay);
  QFETCH(bool, counts);
  QFETCH(double, mean);
  QFETCH(double, kelvinDays);
  const std::int64_t start = LocalMidnight(2027, month, day);
  DailyTemperature temperature;
  for (const Event& event : events) {
    const std::int64_t time = start + event.minute * 60 + 17;
    if (std::isnan(event.celsius))
      temperature.Interrupt(time);
    else
      temperature.Add(time, event.celsius);
    QVERIFY(temperature.Due(time).empty());
  }
  const std::optional<std::int64_t> end = temperature.PendingEnd();
  QVERIFY(end);
  QCOMPARE(*end - start, hoursOfDay * 3600LL);
  QVERIFY(temperature.Due(*end - 1).empty());
  const std::vector<ClosedDay> closed = temperature.Due(*end);
  QCOMPARE(closed.size(), 1u);
  const ClosedDay& got = closed.front();
  QCOMPARE(got.date,
           QStringLiteral("2027-%1-%2").arg(month, 2, 10, QChar('0')).arg(day, 2, 10, QChar('0')).toStdString());
  QCOMPARE(got.hours, hours);
  QCOMPARE(got.hoursOfDay, hoursOfDay);
  QCOMPARE(got.counts, counts);
  QCOMPARE(got.meanCelsius, mean);
  QCOMPARE(got.KelvinDays(), kelvinDays);
  QVERIFY(!temperature.PendingEnd());
  // Given once; the next day has at most the hours the last value stands for.
  for (const ClosedDay& later : temperature.Due(*end + 86400))
    QVERIFY(later.date != got.date && !later.counts);
}

// A stop gives the day as far as it goes, whether it counts or not; the
// first value of the next day closes the day before, and a value from
// before the day held (the clock set back) changes nothing.
void OutsideTemperatureTest::stopAndNextDay()
{
  const std::int64_t start = LocalMidnight(2027, 1, 12);
  DailyTemperature early;
  for (int minute = 0; minute < 10 * 60; minute += 30)
    early.Add(start + minute * 60, 1.0);
  QCOMPARE(early.HoursSoFar(), 10);
  std::vector<ClosedDay> flushed = early.Flush(start + 10 * 3600);
  QCOMPARE(flushed.size(), 1u);
  QCOMPARE(flushed[0].hours, 10);
  QVERIFY(!flushed[0].counts);

  DailyTemperature late;
  for (int minute = 0; minute < 20 * 60; minute += 30)
    late.Add(start + minute * 60, 1.0);
  late.Add(start - 3600, 30.0); // the day before: too late for it
  flushed = late.Flush(start + 20 * 3600);
  QCOMPARE(flushed.size(), 1u);
  QCOMPARE(flushed[0].hours, 20);
  QVERIFY(flushed[0].counts);
  QCOMPARE(flushed[0].meanCelsius, 1.0);

  DailyTemperature twoDays;
  for (int minute = 0; minute < 24 * 60; minute += 30)
    twoDays.Add(start + minute * 60, 4.0);
  twoDays.Add(start + 86400 + 600, -1.0);
  std::vector<ClosedDay> due = twoDays.Due(start + 86400 + 600);
  QCOMPARE(due.size(), 1u);
  QCOMPARE(due[0].date, std::string("2027-01-12"));
  QCOMPARE(due[0].KelvinDays(), 16.0);
  QCOMPARE(twoDays.PendingEnd().value_or(0), start + 2 * 86400);
  QCOMPARE(twoDays.HoursSoFar(), 1);
}

void OutsideTemperatureTest::payloads_data()
{
  QTest::addColumn<QByteArray>("payload");
  QTest::addColumn<QString>("field");
  QTest::addColumn<double>("celsius"); // NaN: refused
  QTest::addColumn<QString>("reason");
  QTest::newRow("comma") << QByteArray("3,5") << "" << 3.5 << "";
  QTest::newRow("below zero") << QByteArray("-12.25") << "" << -12.25 << "";
  QTest::newRow("JSON") << QByteArray(R"({"DS18B20":{"Temperature":-4.5}})") << "DS18B20.Temperature" << -4.5 << "";
  QTest::newRow("Home Assistant unavailable") << QByteArray("unavailable") << "" << NoTemperature << "keine Zahl";
  QTest::newRow("beyond weather") << QByteArray("85") << "" << NoTemperature << "erwartet °C von −60 bis 60";
  QTest::newRow("empty") << QByteArray("") << "" << NoTemperature << "die Nachricht ist leer";
  QTest::newRow("field missing") << QByteArray(R"({"temp":3})") << "temperature" << NoTemperature
                                 << "das Feld „temperature“ fehlt";
}

void OutsideTemperatureTest::payloads()
{
  QFETCH(QByteArray, payload);
  QFETCH(QString, field);
  QFETCH(double, celsius);
  QFETCH(QString, reason);
  const TemperatureValue value = ReadTemperature(payload.toStdString(), field.toStdString());
  if (std::isnan(celsius)) {
    QVERIFY(!value.celsius);
    QVERIFY2(QString::fromStdString(value.error).contains(reason), value.error.c_str());
  } else {
    QCOMPARE(value.celsius.value_or(NoTemperature), celsius);
  }
}

QTEST_GUILESS_MAIN(OutsideTemperatureTest)
#include "outside_temperature_test.moc"
