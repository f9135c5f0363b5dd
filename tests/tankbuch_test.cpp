// SPDX-License-Identifier: GPL-3.0-or-later
// The Tankbuch on real SQLite files in a temporary folder: what it keeps,
// what it derives, what it refuses, and what survives other processes,
// kill -9, a full disk, a read-only file and a file that is not a Tankbuch.

#include "calc/cylinder_content.h"
#include "tankbuch/book_commands.h"
#include "tankbuch/book_import.h"
#include "tankbuch/book_report.h"
#include "tankbuch/delivery_pairs.h"
#include "tankbuch/derived_entries.h"
#include "tankbuch/entry_checks.h"
#include "tankbuch/forecast_text.h"
#include "tankbuch/log_listing.h"
#include "tankbuch/plot_points.h"
#include "tankbuch/reading_thinner.h"
#include "tankbuch/schema.h"
#include "tankbuch/tank_content.h"
#include "tankbuch/tankbuch.h"
#include "tankbuch/tankbuch_path.h"
#include "tankbuch/time_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointF>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <tuple>

using namespace pegulon;

// shapesKept_data() puts whole TankShape values into a test column, and addColumn and QFETCH pass
// them through Qt's metatype system. The macro specialises a Qt template, so it stands at file
// scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(TankShape)

namespace {

// Local time in the zone main() sets, as the user types it.
std::int64_t Local(int year, int month, int day, int hour = 8, int minute = 0)
{
  // All fields start at zero, so the seconds are 0 unless a test adds some. The two offsets below
  // are those of std::tm: years count from 1900 and months from 0, so December 2026 becomes 126
  // and 11.
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  // With -1 mktime works out itself whether summer time holds on that date. A fixed 0 would read
  // 11 June 08:00 as winter time and give a moment one hour off.
  parts.tm_isdst = -1;
  // mktime also normalises a day outside the month. forecastWithoutDate() relies on this when it
  // counts back from 21 December and passes days far below 1.
  return static_cast<std::int64_t>(std::mktime(&parts));
}

// The tank behind most expected numbers: 200 cm high inside and π · 1² · 6.25 · 1000 = 19634.95 l
// when full. Messages in the tests quote it as 200 cm and 19635 l, so another size here would
// change those texts too.
const TankShape FlatTank{.diameter = 2.0, .length = 6.25, .ends = FlatEnds};

// A tank of the FlatTank shape under the given name. Without a reserve the store takes a tenth of
// the full tank, which is why the tests that leave it out expect about 1963 l.
TankInput Tank(const char* name, std::optional<double> reserve = std::nullopt,
               std::optional<double> energy = std::nullopt)
{
  return TankInput{
      .name = name, .shape = FlatTank, .reserveLitres = reserve, .energyKwhPerLitre = energy, .forecast = {}};
}

// The height is in centimetres. With fromTop it is the air measured down from the top of the tank,
// so 110 in a 200 cm tank means 90 cm of oil.
ReadingInput Reading(std::int64_t time, double h, bool fromTop = false)
{
  return ReadingInput{.timeUtc = time, .heightCm = h, .fromTop = fromTop, .note = {}};
}

// The price is in euros per 100 litres, so 95.0 makes a litre cost 0.95. Without a price nothing
// is assumed, and a change made with such a value removes a price stored before.
DeliveryInput Delivery(std::int64_t time, double litres, std::optional<double> price = std::nullopt)
{
  return DeliveryInput{.timeUtc = time, .litres = litres, .pricePer100Litres = price, .note = {}};
}

// The litres expected at a filling height in cm. The 2.0 and 6.25 repeat FlatTank's diameter and
// length and must be changed together with it; for example, 80 cm gives about 7334 l and 69 cm
// about 6005 l.
double Litres(double h) { return CylinderContent(h, 2.0, 6.25).litres; }

// The whole file as bytes, to prove that opening or refusing a Tankbuch changed nothing in it. A
// file that cannot be opened gives the same empty array as an empty file.
QByteArray FileBytes(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return file.readAll();
}

// The tables as the first version of the Tankbuch made them.
constexpr const char* FirstVersionTables =
    "CREATE TABLE tanks (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, diameter_m REAL NOT NULL,"
    " length_m REAL NOT NULL, ends TEXT NOT NULL, reserve_l REAL);"
    "CREATE TABLE readings (id INTEGER PRIMARY KEY, tank_id INTEGER NOT NULL REFERENCES tanks(id),"
    " time_utc INTEGER NOT NULL, height_cm REAL NOT NULL, from_top INTEGER NOT NULL DEFAULT 0,"
    " note TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX readings_in_time ON readings(tank_id, time_utc);"
    "CREATE TABLE deliveries (id INTEGER PRIMARY KEY, tank_id INTEGER NOT NULL REFERENCES tanks(id),"
    " time_utc INTEGER NOT NULL, litres REAL NOT NULL, price_per_100_l REAL, note TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX deliveries_in_time ON deliveries(tank_id, time_utc);";

// A tank's log built in memory, for what is derived from it.
TankLog MemoryLog(std::vector<ReadingInput> readings, std::vector<DeliveryInput> deliveries = {},
                  std::optional<double> reserve = std::nullopt)
{
  // Nothing here sorts or checks the entries, and no file is involved. The callers pass them
  // oldest first, the order in which a log loaded from a file comes back.
  TankLog log{.tank = TankRecord{.id = 1,
                                 .name = "Keller",
                                 .shape = FlatTank,
                                 .reserveLitres = reserve,
                                 .energyKwhPerLitre = std::nullopt,
                                 .forecast = {}},
              .readings = {},
              .deliveries = {},
              .degreeDays = {}};
  // The ids count from 1 in the order given, readings and deliveries each for themselves, as a new
  // file would number them.
  for (std::size_t i = 0; i < readings.size(); ++i)
    log.readings.push_back(ReadingEntry{.id = static_cast<std::int64_t>(i + 1), .reading = readings[i]});
  for (std::size_t i = 0; i < deliveries.size(); ++i)
    log.deliveries.push_back(DeliveryEntry{.id = static_cast<std::int64_t>(i + 1), .delivery = deliveries[i]});
  return log;
}

// Unmounts a file system mounted for a test, or makes a folder writable
// again, however the test ends, so that the temporary folder can go.
struct LeaveFolder {
  std::string folder;
  // Set when the folder is a mounted tmpfs. Left false, the folder is an ordinary one whose
  // permissions a test may have taken away.
  bool unmount = false;
  ~LeaveFolder()
  {
    // A failed QVERIFY returns from the test at once, so the tidying has to sit in a destructor.
    // The object must be declared before the books opened in the folder: they are then destroyed
    // first, and no open file keeps the file system busy. In a folder left at 0555 the temporary
    // directory could not delete its files.
    if (unmount)
      umount(folder.c_str());
    else
      chmod(folder.c_str(), 0755);
  }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the test
// of the same name, which then runs once per row. A test takes a fresh path from NewPath(), so
// none depends on the files another one left. The moc file included at the end of the source is
// needed because the class with Q_OBJECT stands in a .cpp file.
class TankbuchTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder_;
  // Counts the paths handed out. It makes the folder names b1, b2 and so on differ, also between
  // the rows of one test if the object is the same.
  int files_ = 0;

  // Only a name is made; neither folder nor file exists yet. Tankbuch::Open() makes both, while a
  // test that writes the file through SQLite or copies it there has to create the folder first.
  std::string NewPath()
  {
    return (folder_.path() + QStringLiteral("/b%1/tankbuch.sqlite").arg(++files_)).toStdString();
  }

  // Returns null after printing the reason, so a caller checks the pointer before using it. What
  // the outcome says about a file set aside is dropped here; tests that look at the notice or the
  // new path call Tankbuch::Open() themselves.
  static std::unique_ptr<Tankbuch> Opened(const std::string& path)
  {
    OpenOutcome opened = Tankbuch::Open(path);
    if (!opened.book)
      qWarning("%s", opened.error.c_str());
    return std::move(opened.book);
  }

  // The path of a separate program, handed in by the build as a macro. Real processes are needed
  // to test locking between writers, a kill in the middle of a transaction and a limit on the file
  // size, none of which two connections in this process would show.
  static QString Writer() { return QStringLiteral(PEGULON_LOG_WRITER); }

private slots:
  void mustShowForecastByHand();
  void consumptionCountsDeliveries();
  void deliveriesPairedFromTheBook();
  void forecastWithoutDate_data();
  void forecastWithoutDate();
  void dishedEndsAsTheCalculation();
  void plotThinsButKeepsLowsAndJumps();
  void sensorStreamThinnedToMedians_data();
  void sensorStreamThinnedToMedians();
  void entriesKeptInTimeOrder();
  void refusedEntries_data();
  void refusedEntries();
  void entryTimes_data();
  void entryTimes();
  void typedTimes_data();
  void typedTimes();
  void changeAndDelete();
  void deletedTankKeptAsCsv();
  void csvExportImportsBack();
  void csvImportRefusesWithLineNumbers();
  void defaultPathAndFolder();
  void olderFileMigratedNewerLeftAlone();
  void secondVersionFileMigrated();
  void shapesKept_data();
  void shapesKept();
  void makersChartTank();
  void unusableFileSetAside_data();
  void unusableFileSetAside();
  void readOnlyFile_data();
  void readOnlyFile();
  void sensorReadingsReachTheDatabase();
  void fullDisk();
  void writersLoseNothing_data();
  void writersLoseNothing();
  void readerSeesWriter();
  void pagedReaderLetsCheckpointsThrough();
  void killedWriterKeepsCommitted();
};

// A reading as the thinner hands it on: time, value and how many it stands for.
using Kept = std::tuple<std::int64_t, double, std::size_t>;

// The expected entries include what Flush() gives at the end, so the last one in a row need not
// have come from a new reading. A count tells how many readings the entry stands for, and the
// counts in a row add up to the readings put in, except with period 0.
void TankbuchTest::sensorStreamThinnedToMedians_data()
{
  QTest::addColumn<std::int64_t>("period");
  QTest::addColumn<QList<QPointF>>("readings"); // time in s, value
  QTest::addColumn<std::int64_t>("clock");      // a tick without a reading before the end; -1 none
  QTest::addColumn<QList<Kept>>("kept");

  // The 50 at 0 s goes through at once. Then 49, 90 and 51 sort to 49, 51, 90, so the median is 51
  // for three readings, and it carries the time of the last of them, 30 s. The readings at 65 s
  // and 200 s fall into periods of their own and stand alone.
  QTest::newRow("first at once, then one median per period")
      << std::int64_t{60} << QList<QPointF>{{0, 50}, {10, 49}, {20, 90}, {30, 51}, {65, 52}, {200, 53}}
      << std::int64_t{-1} << QList<Kept>{{0, 50, 1}, {30, 51, 3}, {65, 52, 1}, {200, 53, 1}};
  // After the first reading, the six others sort to 0, 99, 100, 100, 101, 250. The middle two are
  // both 100, whereas a mean would be pulled up to about 108 by the spike.
  QTest::newRow("a spike and a dropout leave the median")
      << std::int64_t{3600} << QList<QPointF>{{0, 100}, {1, 100}, {2, 101}, {3, 0}, {4, 99}, {5, 100}, {6, 250}}
      << std::int64_t{-1} << QList<Kept>{{0, 100, 1}, {6, 100, 6}};
  // The two later readings average to 51.5 and their own last time is 0 s, which the first entry
  // already holds. Moving the median to 1 s keeps the times of the kept entries strictly rising.
  QTest::newRow("a median in the first reading's second comes a second later")
      << std::int64_t{60} << QList<QPointF>{{0, 50}, {0, 51}, {0, 52}} << std::int64_t{-1}
      << QList<Kept>{{0, 50, 1}, {1, 51.5, 2}};
  // After the 10 two readings are left, 20 and 40. With no single middle value the result is (20 +
  // 40) / 2 = 30.
  QTest::newRow("even count: between the middle two") << std::int64_t{60} << QList<QPointF>{{0, 10}, {1, 20}, {2, 40}}
                                                      << std::int64_t{-1} << QList<Kept>{{0, 10, 1}, {2, 30, 2}};
  // At 60 s the period is over exactly, so the tick alone brings out the median of 40 and 60. Its
  // time is that of the last reading, 20 s, and not that of the clock.
  QTest::newRow("the clock ends a period without a reading")
      << std::int64_t{60} << QList<QPointF>{{0, 50}, {10, 40}, {20, 60}} << std::int64_t{60}
      << QList<Kept>{{0, 50, 1}, {20, 50, 2}};
  // One second earlier the tick brings nothing and the median stays pending until Flush().
  // Together with the row above this fixes the boundary at 60 s inclusive.
  QTest::newRow("the clock before the end keeps waiting")
      << std::int64_t{60} << QList<QPointF>{{0, 50}, {10, 40}, {20, 60}} << std::int64_t{59}
      << QList<Kept>{{0, 50, 1}, {20, 50, 2}};
  // Not even the first reading is handed on, and neither the tick nor Flush() brings anything
  // later.
  QTest::newRow("period 0 keeps nothing")
      << std::int64_t{0} << QList<QPointF>{{0, 50}, {7200, 40}} << std::int64_t{7200} << QList<Kept>{};
  // The loop adds 50000 readings of 70.25 and 50000 of 80.5, all within second 1. The middle two
  // of the sorted values are one of each, so the median is (70.25 + 80.5) / 2 = 75.375. The lone
  // 70 at 0 s is the first reading, kept by itself.
  QList<QPointF> flood{{0, 70}};
  for (int i = 1; i <= 100000; ++i)
    flood.append(QPointF(1, i % 2 ? 70.25 : 80.5));
  QTest::newRow("a flood is one median, however long")
      << std::int64_t{3600} << flood << std::int64_t{-1} << QList<Kept>{{0, 70, 1}, {1, 75.375, 100000}};
}

void TankbuchTest::sensorStreamThinnedToMedians()
{
  QFETCH(std::int64_t, period);
  QFETCH(QList<QPointF>, readings);
  QFETCH(std::int64_t, clock);
  QFETCH(QList<Kept>, kept);
  ReadingThinner thinner(period);
  QList<Kept> got;
  // Add(), Due() and Flush() each give at most one finished entry, or nothing while the period
  // still runs. All three go through this lambda, so got holds the entries in the order they
  // became due.
  const auto keep = [&](const std::optional<ThinnedReading>& due) {
    if (due)
      got.append({due->timeUtc, due->value, due->count});
  };
  // The rows store the seconds as the x of a point, that is as a double. The values are small
  // whole numbers, so the cast back loses nothing.
  for (const QPointF& reading : readings)
    keep(thinner.Add(static_cast<std::int64_t>(reading.x()), reading.y()));
  if (clock >= 0) {
    keep(thinner.Due(clock));
    // An end may be pending exactly when the expected list still lacks an entry. At 60 s both
    // entries are out and nothing must be pending; at 59 s one of the two is missing and an end
    // must be set.
    QCOMPARE(thinner.PendingEnd().has_value(), got.size() < kept.size());
  }
  // Brings out a period that has not ended yet, as at the end of a stream. If the tick already
  // emptied it, a second copy here would make the comparison fail.
  keep(thinner.Flush());
  QCOMPARE(got, kept);
}

// Builds the expected sentence from the geometry alone, pins it to a literal, and then compares
// the text report, the JSON and the derived log with it. The readings of 80, 74 and 69 cm lie ten
// days apart, so the straight line between first and last can be checked on paper.
void TankbuchTest::mustShowForecastByHand()
{
  const std::string path = NewPath();
  std::unique_ptr<Tankbuch> book = Opened(path);
  QVERIFY(book);
  // Even use: the straight line, here worked out by hand.
  TankInput even = Tank("Heizöl");
  // Without this the tank would get the default settings for heating, whose use changes over the
  // year, and the division by days below would not be the right expectation.
  even.forecast.use = TankUse::Even;
  const Saved tank = book->SaveTank(even);
  QVERIFY2(tank.saved, tank.error.c_str());
  const std::int64_t now = Local(2026, 12, 22);
  for (const auto& [day, h] : {std::pair{1, 80.0}, {11, 74.0}, {21, 69.0}})
    QVERIFY(book->AddReading(tank.id, Reading(Local(2026, 12, day), h), now).saved);

  // The use is what went out over the time it took; the content falls from the last reading.
  const double y[3] = {Litres(80), Litres(74), Litres(69)};
  // About 7334 - 6005 = 1329 l in 20 days, so -66.4 l a day. The middle reading has no part in it.
  const double slope = -(y[0] - y[2]) / 20.0; // litres a day, negative
  const double full = M_PI * 1.0 * 1.0 * 6.25 * 1000.0;
  // No reserve was given for the tank, so a tenth of the full 19635 l counts as the reserve, about
  // 1963 l.
  const double reserve = 0.1 * full;
  // From 6005 l down to 1963 l at 66.4 l a day takes about 60.8 days. Counted from 21 December
  // 08:00 that ends in the early hours of 20 February.
  const double reserveTime = static_cast<double>(Local(2026, 12, 21)) + (reserve - y[2]) / slope * 86400.0;
  // Counted from now and not from the last reading, which is a day older: about 59.8 days, rounded
  // to 60.
  const int daysLeft = static_cast<int>(std::lround((reserveTime - static_cast<double>(now)) / 86400.0));
  // Writes a moment as a German date in local time. The month names are spelled out here instead
  // of taken from the code under test, so a wrong name there would show.
  const auto dateText = [](double time) {
    const std::time_t when = static_cast<std::time_t>(time);
    std::tm date{};
    localtime_r(&when, &date);
    static const char* months[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                   "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    return std::to_string(date.tm_mday) + ". " + months[date.tm_mon] + " " + std::to_string(date.tm_year + 1900);
  };
  // Ordered 14 days before, so that it comes on the day the reserve is
  // reached: up to 95 % of the full tank then, in whole 100 l.
  const long order = std::lround(std::floor((0.95 * full - reserve) / 100.0) * 100.0);
  // The thousands are set apart by a narrow no-break space, U+202F. The remainder is printed
  // without leading zeros, which is enough for 16600 because its remainder 600 has three digits.
  const std::string expected = "Der Vorrat reicht bis etwa " + dateText(reserveTime) + " (noch " +
                               std::to_string(daysLeft) + " Tage, " + std::to_string(std::lround(-slope)) +
                               " l am Tag); bestellen Sie bis etwa " + dateText(reserveTime - 14 * 86400.0) + " rund " +
                               std::to_string(order / 1000) + "\u202F" + std::to_string(order % 1000) + " l.";
  // Compares the calculated sentence with fixed words first. A slip in the arithmetic above then
  // shows up here, before the program's own output is looked at.
  QCOMPARE(expected, std::string("Der Vorrat reicht bis etwa 20. Februar 2027 (noch 60 Tage, 66 l am Tag); "
                                 "bestellen Sie bis etwa 6. Februar 2027 rund 16\u202F600 l."));

  // The range sits after the date: three exact readings leave only the
  // dipstick's error, a few days either side.
  const BookReply text = ForecastReport(*book, "", ReportFormat::Text, now);
  QVERIFY2(text.ok, text.error.c_str());
  // The sentence is the first line of the report; the table of consumption follows after it.
  std::string sentence = text.text.substr(0, text.text.find('\n'));
  const std::size_t range = sentence.find(", zu 80 % zwischen ");
  QVERIFY2(range != std::string::npos, sentence.c_str());
  // The range runs from its comma up to the bracket with the days. It is cut out so that the rest
  // can be compared word for word with the sentence worked out above, and is checked by itself
  // against the JSON dates further down.
  const std::string rangeText = sentence.substr(range, sentence.find(" (noch") - range);
  sentence.erase(range, rangeText.size());
  QCOMPARE(sentence, expected);
  QVERIFY2(text.text.find("Verbrauch der letzten 30 Tage: 66 l am Tag, 1329 l in 20,0 Tagen") != std::string::npos,
           text.text.c_str());

  const BookReply json = ForecastReport(*book, "Heizöl", ReportFormat::Json, now);
  const QJsonObject forecast = QJsonDocument::fromJson(QByteArray::fromStdString(json.text)).object();
  QCOMPARE(forecast["prognose"].toString(), QStringLiteral("reicht"));
  QCOMPARE(forecast["datum"].toString(), QStringLiteral("2027-02-20"));
  QCOMPARE(forecast["tage"].toInt(), 60);
  // The JSON gives the use as a positive number and slope is negative, so their sum has to vanish.
  QVERIFY(std::fabs(forecast["liter_pro_tag"].toDouble() + slope) < 1e-9);
  QCOMPARE(forecast["bestellen_bis"].toString(), QStringLiteral("2027-02-06"));
  QCOMPARE(forecast["bestellmenge_l"].toDouble(), 16600.0);
  const QDate from = QDate::fromString(forecast["datum_von"].toString(), Qt::ISODate);
  const QDate to = QDate::fromString(forecast["datum_bis"].toString(), Qt::ISODate);
  // The range must hold the forecast date strictly inside and stay narrower than 20 days. Its
  // exact ends come from the model and are not worked out by hand.
  QVERIFY(from < QDate(2027, 2, 20) && QDate(2027, 2, 20) < to && from.daysTo(to) < 20);
  // The year stands only after the second date. The expected text names February for both ends, so
  // it fits as long as the range stays within that month.
  QCOMPARE(QString::fromStdString(rangeText),
           QStringLiteral(", zu 80 % zwischen %1. Februar und %2. Februar 2027").arg(from.day()).arg(to.day()));
  QCOMPARE(forecast["modell"].toObject()["nutzung"].toString(), QStringLiteral("gleichmaessig"));
  // The one heating season holds what was used, 10 kWh a litre.
  const QJsonObject season = forecast["heizperioden"].toArray().at(0).toObject();
  QCOMPARE(season["heizperiode"].toString(), QStringLiteral("2026/27"));
  QVERIFY(std::fabs(season["liter"].toDouble() - (y[0] - y[2])) < 1e-9);
  // The litres are multiplied by 10 kWh, and so is any rounding error, hence a tolerance ten times
  // that of the litres.
  QVERIFY(std::fabs(season["kwh"].toDouble() - 10.0 * (y[0] - y[2])) < 1e-8);
  QVERIFY(season["kosten_eur"].isNull()); // no price of the oil in the tank is known
  QCOMPARE(forecast["text"].toString().toStdString(), text.text.substr(0, text.text.find('\n')));

  const Fetched<LoadedLog> loaded = LoadDerived(*book, "", now);
  QVERIFY(loaded);
  const DerivedLog& derived = loaded.value->derived;
  QCOMPARE(derived.readings[0].litres.value(), y[0]);
  // Use is what went out between two readings. The first reading has none before it, so its value
  // is absent and not zero.
  QVERIFY(!derived.readings[0].consumption);
  QCOMPARE(derived.readings[1].consumption.value(), y[0] - y[1]);
  QCOMPARE(derived.readings[2].consumption.value(), y[1] - y[2]);
  QVERIFY(std::fabs(derived.last30Days.litresPerDay - (y[0] - y[2]) / 20.0) < 1e-9);
}

// The bridge finds the pairs by reading beside each delivery only: the same
// checks as over the whole log, among readings far from every delivery.
void TankbuchTest::deliveriesPairedFromTheBook()
{
  std::unique_ptr<Tankbuch> book = Opened(NewPath());
  QVERIFY(book);
  const Saved tank = book->SaveTank({.name = "Keller",
                                     .shape = {.diameter = 2.0, .length = 6.25},
                                     .reserveLitres = std::nullopt,
                                     .energyKwhPerLitre = std::nullopt,
                                     .forecast = {}});
  QVERIFY(tank.saved);
  const std::int64_t now = NowUtc();
  // All entries lie between 300 hours before t and 1300 hours after it. As 1300 hours are about 54
  // days, the last delivery is still well in the past and passes the check for future times.
  const std::int64_t t = now - 100 * 86400;
  constexpr std::int64_t Hour = 3600;
  std::vector<ReadingInput> readings;
  const auto reading = [&](std::int64_t time, double h) {
    readings.push_back({.timeUtc = time, .heightCm = h, .fromTop = false, .note = {}});
  };
  // 58 readings from 73 cm slowly down to about 70 cm. They give the store something to skip, as
  // none of them is near a delivery.
  for (int hour = -300; hour < -10; hour += 5) // long before the first delivery
    reading(t + hour * Hour, 70.0 - hour * 0.01);
  reading(t, 60.0);               // 47 h before the first delivery: paired
  reading(t + 48 * Hour, 120.0);  // 1 h after it
  reading(t + 200 * Hour, 110.0); // 49 h before the second: too early
  reading(t + 250 * Hour, 150.0);
  reading(t + 400 * Hour, 140.0); // two deliveries between this and the next
  reading(t + 410 * Hour, 180.0);
  reading(t + 600 * Hour, 100.0); // before one at the time of the next reading
  reading(t + 610 * Hour, 130.0);
  reading(t + 700 * Hour, 120.0); // at a delivery's time; the one before 90 h earlier
  reading(t + 749 * Hour, 140.0);
  // 63 readings that end before hour 1200. The delivery at hour 1300 therefore has no reading
  // after it and cannot be paired.
  for (int hour = 760; hour < 1200; hour += 7) // long after the last
    reading(t + hour * Hour, 139.0 - (hour - 760) * 0.05);
  std::vector<DeliveryInput> deliveries;
  for (const auto& [hours, litres] : std::vector<std::pair<int, double>>{
           {47, 7000.0}, {249, 3000.0}, {402, 2000.0}, {404, 2000.0}, {610, 3000.0}, {700, 2000.0}, {1300, 500.0}})
    deliveries.push_back(
        {.timeUtc = t + hours * Hour, .litres = litres, .pricePer100Litres = std::nullopt, .note = {}});
  // Readings and deliveries go in with one call, after which both ways of finding the pairs work
  // on the same stored log.
  QVERIFY(book->AddEntries(tank.id, readings, deliveries, now).saved);

  const Fetched<LoadedLog> whole = LoadDerived(*book, "Keller", now);
  QVERIFY(whole);
  // Of seven deliveries two remain. The one at hour 47 lies between readings at 0 and 48, and the
  // one at 610 between readings at 600 and 610, because a delivery at a reading's time counts
  // before it. The others fail through a reading 49 or 90 hours earlier, a second delivery in
  // between, or no reading afterwards.
  const std::vector<DeliveryCheck> expected = DeliveryChecks(whole.value->log, whole.value->derived);
  QCOMPARE(expected.size(), std::size_t{2});
  // The second way: only the basis of a listing is prepared, and PairedDeliveries() then reads the
  // rest from the book itself. The results are compared field by field, as both have to agree in
  // order as well as in value.
  const Fetched<ListingBasis> basis = PrepareListing(*book, tank.id, now, std::nullopt);
  QVERIFY(basis);
  const Fetched<std::vector<DeliveryCheck>> paired = PairedDeliveries(*book, *basis.value);
  QVERIFY(paired);
  QCOMPARE(paired.value->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const DeliveryCheck &got = (*paired.value)[i], &want = expected[i];
    QCOMPARE(got.deliveryId, want.deliveryId);
    QCOMPARE(got.delivered, want.delivered);
    QCOMPARE(got.used, want.used);
    QCOMPARE(got.measured, want.measured);
  }
  QCOMPARE(RmsDeviationPercent(*paired.value), RmsDeviationPercent(expected));
}

void TankbuchTest::consumptionCountsDeliveries()
{
  // 80 cm, then 2000 l delivered at 95 EUR/100 l, then 90 cm measured as 110 cm of air from the top.
  const std::int64_t now = Local(2026, 12, 22);
  TankLog log = MemoryLog(
      {Reading(Local(2026, 12, 1), 80), Reading(Local(2026, 12, 11), 110, true), Reading(Local(2026, 12, 21), 88)},
      {Delivery(Local(2026, 12, 5), 2000, 95.0)}, 1000.0);
  // MemoryLog() leaves the energy open. Setting 10 kWh per litre here is what makes energyKwh
  // available and explains the factor 10.0 below.
  log.tank.energyKwhPerLitre = HeatingOilKwhPerLitre;
  const DerivedLog derived = DeriveLog(log, DeriveOptions{.now = now, .energyKwhPerLitre = std::nullopt});
  QCOMPARE(derived.readings[1].fillHeightCm, 90.0);
  // About 7334 + 2000 - 8570 = 765 l. Without the delivery the content would seem to have risen by
  // 1235 l, and the use would be negative.
  const double used = Litres(80) + 2000.0 - Litres(90);
  QCOMPARE(derived.readings[1].consumption.value(), used);
  QCOMPARE(derived.readings[1].cost.value(), used * 0.95);
  // Since the delivery: only the two readings after it.
  QVERIFY(derived.sinceLastDelivery.known);
  // The period starts at the first reading after the delivery of 5 December and not at the
  // delivery itself, since the content is only measured on the 11th. What was used in between is
  // in neither of the numbers checked here.
  QCOMPARE(derived.sinceLastDelivery.from, Local(2026, 12, 11));
  QCOMPARE(derived.sinceLastDelivery.litres, Litres(90) - Litres(88));
  QCOMPARE(derived.sinceLastDelivery.energyKwh.value(), (Litres(90) - Litres(88)) * 10.0);
  // 1 December is less than 30 days before 22 December, so both steps count: about 765 l plus 248
  // l.
  QCOMPARE(derived.last30Days.litres, used + Litres(90) - Litres(88));
  QCOMPARE(derived.forecast.model.readingsUsed, 3);
  QCOMPARE(derived.forecast.kind, ForecastKind::Reaches);
  // The reserve given with the tank is taken as it is, in place of a tenth of the full tank.
  QCOMPARE(derived.reserveLitres, 1000.0);
  // A delivery at the very time of a reading counts before it, and the
  // reading before it still gives a forecast.
  TankLog sameTime =
      MemoryLog({Reading(Local(2026, 12, 1), 50), Reading(Local(2026, 12, 5), 70), Reading(Local(2026, 12, 9), 69)},
                {Delivery(Local(2026, 12, 5), 3000)});
  // The expected use on 5 December is about 3839 + 3000 - 6125 = 714 l. Were the delivery counted
  // after the reading of the same moment, that step would show a rise of 2286 l instead.
  const DerivedLog afterDelivery = DeriveLog(sameTime, DeriveOptions{.now = now, .energyKwhPerLitre = std::nullopt});
  QCOMPARE(afterDelivery.readings[1].consumption.value(), Litres(50) + 3000.0 - Litres(70));
  QCOMPARE(afterDelivery.forecast.kind, ForecastKind::Reaches);
  QCOMPARE(afterDelivery.forecast.start.litres, Litres(69));
}

void TankbuchTest::forecastWithoutDate_data()
{
  // The rows cover the outcomes that have no date to name. The heights are listed oldest first,
  // and the last of them falls on 21 December, one day before the now of the test.
  QTest::addColumn<std::vector<double>>("heights"); // up to 21 Dec, the given days apart
  QTest::addColumn<int>("step");
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("sentence");
  const QString tooFew = "Keine Prognose: zu wenig Peilungen für eine Prognose; dafür braucht es Peilungen aus den "
                         "letzten 365 Tagen über mindestens 3 Tage, in denen der Ölstand um mindestens 2 cm gefallen "
                         "ist.";
  const QString notFalling = "Keine Prognose: der Inhalt ist in den letzten 365 Tagen nicht gesunken.";
  // Even use: (first − last) / days a day.
  QTest::newRow("one reading") << std::vector<double>{80} << 1 << int(ForecastKind::TooFewReadings) << tooFew;
  // The drop of 10 cm would be enough, but three readings a day apart span only two of the three
  // days needed.
  QTest::newRow("two days") << std::vector<double>{80, 75, 70} << 1 << int(ForecastKind::TooFewReadings) << tooFew;
  // Here the six days are enough, while the level fell by only 1 cm of the 2 cm needed.
  QTest::newRow("a centimetre in a week")
      << std::vector<double>{80, 80, 79} << 3 << int(ForecastKind::TooFewReadings) << tooFew;
  QTest::newRow("rising a little") << std::vector<double>{70, 71, 72} << 2 << int(ForecastKind::NotFalling)
                                   << notFalling;
  // Two equal readings four days apart are not too few: a level that does not fall at all gets its
  // own sentence, unlike one that has fallen by too little.
  QTest::newRow("level") << std::vector<double>{70, 70} << 4 << int(ForecastKind::NotFalling) << notFalling;
  // By now the model has it empty: 95 % of 19635 l to order.
  QTest::newRow("below reserve") << std::vector<double>{30, 25, 20} << 2 << int(ForecastKind::ReserveReached)
                                 << QString::fromStdString(
                                        "Der Vorrat ist bis auf die Reserve von 1\u202F963 l verbraucht (" +
                                        std::to_string(std::lround((Litres(30) - Litres(20)) / 4)) +
                                        " l am Tag); bestellen Sie jetzt rund 18\u202F600 l.");
  // 2 cm near the top of the tank in 360 days: 57 l a year.
  QTest::newRow("a drop in years") << std::vector<double>{190, 189, 188} << 180 << int(ForecastKind::BeyondTenYears)
                                   << "Der Vorrat reicht noch mehr als zehn Jahre (0,32 l am Tag).";
}

void TankbuchTest::forecastWithoutDate()
{
  QFETCH(std::vector<double>, heights);
  QFETCH(int, step);
  QFETCH(int, kind);
  QFETCH(QString, sentence);
  std::vector<ReadingInput> readings;
  // Spreads the heights backwards from 21 December. With three heights 180 days apart the first
  // gets day 21 - 360 = -339, which mktime turns into 26 December 2025, still within the last 365
  // days.
  for (std::size_t i = 0; i < heights.size(); ++i)
    readings.push_back(Reading(Local(2026, 12, 21 - step * static_cast<int>(heights.size() - 1 - i)), heights[i]));
  TankLog log = MemoryLog(readings);
  log.tank.forecast.use = TankUse::Even;
  const DerivedLog derived =
      DeriveLog(log, DeriveOptions{.now = Local(2026, 12, 22), .energyKwhPerLitre = std::nullopt});
  // The enumeration is compared as an int because the test column holds it as one.
  QCOMPARE(int(derived.forecast.kind), kind);
  QCOMPARE(QString::fromStdString(ForecastSentence(derived.forecast)), sentence);
  // On and below the reserve the days left are none, and the order is now.
  if (kind == int(ForecastKind::ReserveReached)) {
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(ForecastAsJson(log, derived))).object();
    // toInt() also gives 0 for a value that is missing or null. The type is checked first, so that
    // the 0 on the next line really is a number in the JSON.
    QVERIFY(json["tage"].isDouble());
    QCOMPARE(json["tage"].toInt(), 0);
    QVERIFY(json["bestellen_jetzt"].toBool());
    QCOMPARE(json["datum_von"].toString(), json["datum"].toString());
  }
}

// Runs a tank with dished ends through the commands, the store and the derived log, and expects
// the very litres TankContent() gives for the same shape. Stored ends that came back as flat ones
// would change the litres and fail here.
void TankbuchTest::dishedEndsAsTheCalculation()
{
  std::unique_ptr<Tankbuch> book = Opened(NewPath());
  QVERIFY(book);
  // The inner height is 160 cm. Without a given reserve the reply has to show a tenth of 7104 l,
  // hence the 710 l.
  const TankShape kloepper{.diameter = 1.6, .length = 3.75, .ends = KloepperEnds};
  const BookReply made = SaveTankCommand(*book, TankInput{.name = "Klöpper",
                                                          .shape = kloepper,
                                                          .reserveLitres = std::nullopt,
                                                          .energyKwhPerLitre = std::nullopt,
                                                          .forecast = {}});
  QVERIFY2(made.ok, made.error.c_str());
  QVERIFY2(made.text.find("Klöpperböden DIN 28011, voll 7104 l, Reserve 710 l") != std::string::npos,
           made.text.c_str());
  const std::int64_t now = Local(2026, 12, 22);
  const BookReply added = AddReadingCommand(*book, "Klöpper", Reading(Local(2026, 12, 1), 80), now);
  QVERIFY2(added.ok, added.error.c_str());
  // The empty name stands for the default tank, here the only one. The 100 cm are air, which
  // leaves 160 - 100 = 60 cm of oil.
  QVERIFY(AddReadingCommand(*book, "", Reading(Local(2026, 12, 11), 100, true), now).ok);
  const Fetched<LoadedLog> loaded = LoadDerived(*book, "Klöpper", now);
  QVERIFY(loaded);
  const DerivedLog& derived = loaded.value->derived;
  QCOMPARE(derived.readings[0].litres.value(), TankContent(80, kloepper).litres);
  QCOMPARE(derived.readings[0].percent.value(), TankContent(80, kloepper).percent);
  QCOMPARE(derived.readings[1].fillHeightCm, 60.0);
  QCOMPARE(derived.readings[1].consumption.value(),
           TankContent(80, kloepper).litres - TankContent(60, kloepper).litres);
  QCOMPARE(derived.fullLitres.value(), TankContent(160, kloepper).litres);
}

void TankbuchTest::plotThinsButKeepsLowsAndJumps()
{
  // A year of hourly readings, filled up at its middle: the low just before
  // and the high just after must both be drawn.
  const std::int64_t start = Local(2025, 1, 1);
  std::vector<ReadingInput> readings;
  // The index is the hour. The height falls from 180 cm to just over 30 cm at hour 4379, jumps
  // back to 180 cm at hour 4380 and falls again to the end of the year.
  for (int i = 0; i < 8760; ++i)
    readings.push_back(Reading(start + std::int64_t{i} * 3600, 180.0 - 150.0 * (i % 4380) / 4380.0));
  // The delivery is placed one minute before the reading at hour 4380, so it lies between the low
  // and the high without sharing a time with either.
  const TankLog log = MemoryLog(readings, {Delivery(start + 4380 * 3600 - 60, 15000)});
  const DerivedLog derived =
      DeriveLog(log, DeriveOptions{.now = start + 8760 * 3600, .energyKwhPerLitre = std::nullopt});
  const std::vector<PlotPoint> points = PlotPoints(log, derived, 400);
  // The 8760 readings come down to at most 804 points. The order is then checked with "earlier
  // than", which lets two points share a time, as the two points of the delivery's step do.
  QVERIFY2(points.size() >= 400 && points.size() <= 802 + 2, qPrintable(QString::number(points.size())));
  QVERIFY(std::is_sorted(points.begin(), points.end(),
                         [](const PlotPoint& a, const PlotPoint& b) { return a.timeUtc < b.timeUtc; }));
  // Both time and litres have to match a reading exactly. An average over several readings, or a
  // point moved to another time, would not count as drawn.
  const auto drawn = [&](int hour) {
    return std::any_of(points.begin(), points.end(), [&](const PlotPoint& p) {
      return p.timeUtc == start + std::int64_t{hour} * 3600 && p.litres == derived.readings[hour].litres.value();
    });
  };
  QVERIFY(drawn(0) && drawn(4379) && drawn(4380) && drawn(8759));
  // The delivery a step at its time, from the model's content then to 15000 l more.
  const std::int64_t delivered = start + 4380 * 3600 - 60;
  const auto step =
      std::find_if(points.begin(), points.end(), [&](const PlotPoint& p) { return p.timeUtc == delivered; });
  QVERIFY(step != points.end() && step + 1 != points.end() && (step + 1)->timeUtc == delivered);
  QCOMPARE(step->litres, derived.model.LitresJustBefore(delivered).value());
  // The step goes up by what was delivered but never above the full tank, so the line cannot leave
  // the plot's upper end.
  QCOMPARE((step + 1)->litres, std::min(step->litres + 15000.0, derived.fullLitres.value()));
  // With fewer readings than the 400 asked for there is nothing to thin: all three are drawn.
  const TankLog few = MemoryLog({Reading(start, 80), Reading(start + 3600, 79), Reading(start + 7200, 78)});
  QCOMPARE(PlotPoints(few, DeriveLog(few, DeriveOptions{.now = start, .energyKwhPerLitre = std::nullopt}), 400).size(),
           std::size_t{3});
}

void TankbuchTest::entriesKeptInTimeOrder()
{
  std::unique_ptr<Tankbuch> book = Opened(NewPath());
  QVERIFY(book);
  const std::int64_t tank = book->SaveTank(Tank("Keller")).id;
  const std::int64_t now = Local(2026, 12, 22);
  // Entered out of order on purpose. As the height is 100 minus the day, the sorted days 1, 5, 11
  // and 21 read 99, 95, 89 and 79 further down, which shows both order and content in one list.
  for (const int day : {11, 1, 21, 5})
    QVERIFY(book->AddReading(tank, Reading(Local(2026, 12, day), 100 - day), now).saved);
  QVERIFY(book->AddDelivery(tank, Delivery(Local(2026, 12, 8), 500), now).saved);
  QVERIFY(book->AddDelivery(tank, Delivery(Local(2026, 12, 3), 400), now).saved);
  const Fetched<TankLog> log = book->Load(tank);
  QVERIFY(log);
  std::vector<double> heights;
  for (const ReadingEntry& entry : log.value->readings)
    heights.push_back(entry.reading.heightCm);
  QCOMPARE(heights, (std::vector<double>{99, 95, 89, 79}));
  QCOMPARE(log.value->deliveries.front().delivery.litres, 400.0);
  const std::vector<LogLine> lines = LinesInTimeOrder(*log.value);
  QCOMPARE(lines.size(), std::size_t{6});
  // The merged order is reading on the 1st, delivery on the 3rd, reading on the 5th, delivery on
  // the 8th, then the readings of the 11th and 21st.
  QVERIFY(!lines[0].isDelivery && lines[1].isDelivery && !lines[2].isDelivery && lines[3].isDelivery);
  // Counted alone in the book and beside tanks of lower and higher id,
  // whole and bounded (between the 1st, excluded, and the 21st).
  QCOMPARE(*book->CountTankReadings(tank).value, 4);
  // The last argument caps the count: three readings lie in the range, and a cap of 1 gives 1. A
  // cap of 5 or none at all gives the full 3, for the 5th, 11th and 21st.
  QCOMPARE(*book->CountReadings(tank, Local(2026, 12, 1), Local(2026, 12, 21), 1).value, 1);
  QCOMPARE(*book->CountReadings(tank, Local(2026, 12, 1), Local(2026, 12, 21), 5).value, 3);
  QCOMPARE(*book->CountReadings(tank, Local(2026, 12, 1), Local(2026, 12, 21)).value, 3);
  const std::int64_t other = book->SaveTank(Tank("Garage")).id;
  QCOMPARE(*book->CountTankReadings(other).value, 0);
  QVERIFY(book->AddReading(other, Reading(Local(2026, 12, 2), 50), now).saved);
  QCOMPARE(*book->CountTankReadings(tank).value, 4);
  QCOMPARE(*book->CountTankReadings(other).value, 1);
  // Counting after a deletion shows that the count follows the readings themselves and does not
  // stay at what was once entered.
  QVERIFY(book->DeleteReading(log.value->readings.front().id).saved);
  QCOMPARE(*book->CountTankReadings(tank).value, 3);
}

void TankbuchTest::refusedEntries_data()
{
  const std::int64_t now = Local(2026, 12, 22);
  QTest::addColumn<bool>("delivery");
  QTest::addColumn<double>("value");
  QTest::addColumn<bool>("fromTop");
  // Qt's qint64 is long long, while std::int64_t is long on 64-bit Linux. A row's value must have
  // exactly the type of its column, so the times are cast here and fetched as qint64.
  QTest::addColumn<qint64>("time");
  QTest::addColumn<QString>("message"); // empty: accepted
  QTest::newRow("full") << false << 200.0 << false << qint64(now) << "";
  QTest::newRow("empty") << false << 0.0 << false << qint64(now) << "";
  QTest::newRow("above D") << false << 200.5 << false << qint64(now)
                           << "Die Höhe 200,5 cm liegt nicht zwischen 0 cm und dem Durchmesser (200 cm).";
  QTest::newRow("negative") << false << -1.0 << false << qint64(now)
                            << "Die Höhe -1 cm liegt nicht zwischen 0 cm und dem Durchmesser (200 cm).";
  // Comparisons with NaN come out false, so a check for "too low or too high" alone would let it
  // through. It must be refused, and the message leaves out the number it has none for.
  QTest::newRow("not a number") << false << std::nan("") << false << qint64(now)
                                << "Die Höhe liegt nicht zwischen 0 cm und dem Durchmesser (200 cm).";
  // Refused by the filling height it stands for, 200 - 201 = -1 cm. The message names what was
  // typed first, as the user never entered the -1.
  QTest::newRow("air gap above D") << false << 201.0 << true << qint64(now)
                                   << "Der Abstand von oben 201 cm liegt nicht zwischen 0 cm und dem Durchmesser "
                                      "(200 cm); er gäbe eine Füllhöhe von -1 cm.";
  QTest::newRow("a minute ahead") << false << 80.0 << false << qint64(now + 60) << "";
  // One minute of difference between clocks is allowed, and the row before this one uses all of
  // it. Here one second more is refused, though the message, without seconds, shows 08:01.
  QTest::newRow("61 s ahead") << false << 80.0 << false << qint64(now + 61)
                              << "Die Zeit 22.12.2026 08:01 liegt mehr als eine Minute in der Zukunft.";
  QTest::newRow("delivery") << true << 1500.0 << false << qint64(now) << "";
  QTest::newRow("nothing delivered") << true << 0.0 << false << qint64(now)
                                     << "Die gelieferte Menge muss größer als 0 l sein.";
  // The limit is the whole tank and not the room left in it, since the content at that time need
  // not be known.
  QTest::newRow("more than the tank") << true << 20000.0 << false << qint64(now)
                                      << "Die Lieferung von 20000 l ist mehr, als der ganze Tank fasst (19635 l).";
  QTest::newRow("delivery ahead") << true << 100.0 << false << qint64(now + 3600)
                                  << "Die Zeit 22.12.2026 09:00 liegt mehr als eine Minute in der Zukunft.";
}

void TankbuchTest::refusedEntries()
{
  QFETCH(bool, delivery);
  QFETCH(double, value);
  QFETCH(bool, fromTop);
  QFETCH(qint64, time);
  QFETCH(QString, message);
  std::unique_ptr<Tankbuch> book = Opened(NewPath());
  QVERIFY(book);
  const std::int64_t tank = book->SaveTank(Tank("Keller")).id;
  const Saved saved = delivery ? book->AddDelivery(tank, Delivery(time, value), Local(2026, 12, 22))
                               : book->AddReading(tank, Reading(time, value, fromTop), Local(2026, 12, 22));
  QCOMPARE(QString::fromStdString(saved.error), message);
  // An entry is either saved without a message or refused with one. The count below then shows
  // that a refused entry left nothing in the file.
  QCOMPARE(saved.saved, message.isEmpty());
  const Fetched<TankLog> log = book->Load(tank);
  QCOMPARE(log.value->readings.size() + log.value->deliveries.size(), std::size_t{message.isEmpty() ? 1u : 0u});
}

void TankbuchTest::entryTimes_data()
{
  QTest::addColumn<QString>("text");
  QTest::addColumn<qint64>("utc"); // -1: not a time
  // Berlin is UTC+1 in winter, UTC+2 in summer.
  QTest::newRow("ISO local") << "2026-12-22T07:30" << qint64(1797921000);
  QTest::newRow("ISO with blank and seconds") << "2026-12-22 07:30:15" << qint64(1797921015);
  QTest::newRow("summer") << "2026-07-01T12:00" << qint64(1782900000);
  QTest::newRow("UTC") << "2026-12-22T06:30:00Z" << qint64(1797921000);
  QTest::newRow("offset") << "2026-12-22T08:30:00+02:00" << qint64(1797921000);
  QTest::newRow("German") << "22.12.2026 07:30" << qint64(1797921000);
  // A day without a time means midnight in local time, which in winter is 23:00 UTC of the day
  // before.
  QTest::newRow("day only") << "22.12.2026" << qint64(1797894000);
  QTest::newRow("29 Feb of a leap year") << "2028-02-29" << qint64(1835391600);
  QTest::newRow("29 Feb otherwise") << "2027-02-29" << qint64(-1);
  QTest::newRow("hour 24") << "2026-12-22T24:00" << qint64(-1);
  QTest::newRow("one-digit day") << "2.12.2026" << qint64(1796166000);
  QTest::newRow("as people type") << "1.9.2026 8:00" << qint64(1788242400);
  // Two digits stand for a year of this century, so this gives the same moment as the full year in
  // the row above. Three digits are refused and not completed.
  QTest::newRow("two-digit year") << "1.9.26 8:00" << qint64(1788242400);
  QTest::newRow("three-digit year") << "1.9.202 8:00" << qint64(-1);
  // Leaving out the year needs a now to choose it by, and ParseEntryTime() gets none.
  // ReadEntryTime(), tested in typedTimes(), is given one and accepts the same text.
  QTest::newRow("no year without a now") << "1.9. 8:00" << qint64(-1);
  QTest::newRow("one-digit minute") << "1.9.2026 8:0" << qint64(-1);
  QTest::newRow("text after") << "2026-12-22T07:30 morgen" << qint64(-1);
  QTest::newRow("empty") << "" << qint64(-1);
}

void TankbuchTest::entryTimes()
{
  QFETCH(QString, text);
  QFETCH(qint64, utc);
  const std::optional<std::int64_t> time = ParseEntryTime(text.toStdString());
  QCOMPARE(time.value_or(-1), utc);
  // Picks the rows that have a T and no zone of their own. Their result is written out as the CSV
  // writes it and read again, in winter as well as in summer time, and must be the same second.
  if (time && text.contains(QLatin1Char('T')) && !text.contains(QLatin1Char('Z')) && !text.contains(QLatin1Char('+')))
    QCOMPARE(ParseEntryTime(LocalIsoText(*time)), time); // the CSV's form reads back
}

// Times typed relative to a now: 22 December 2026, noon in Berlin.
void TankbuchTest::typedTimes_data()
{
  QTest::addColumn<QString>("text");
  QTest::addColumn<qint64>("utc"); // -1: not a time
  QTest::newRow("date without year, passed this year") << "1.9. 8:00" << qint64(1788242400);
  // The 23rd is still ahead on 22 December 2026, and a reading cannot lie in the future, so the
  // year before is taken: 23 December 2025.
  QTest::newRow("date without year, still to come") << "23.12. 8:00" << qint64(1766473200);
  // Neither 2026 nor 2025 has a 29 February. The search goes back to the last year that has one,
  // 2024.
  QTest::newRow("29 Feb without year") << "29.2. 8:00" << qint64(1709190000);
  QTest::newRow("yesterday") << "gestern 18:00" << qint64(1797872400);
  QTest::newRow("yesterday capitalised") << "Gestern 18:00" << qint64(1797872400);
  QTest::newRow("today") << "heute 7:30" << qint64(1797921000);
  // Without a time of day the word means the start of that day, here 20 December 00:00 in Berlin.
  QTest::newRow("the day before yesterday") << "vorgestern" << qint64(1797721200);
  QTest::newRow("yesterday at no hour") << "gestern 25:00" << qint64(-1);
  // Entries record what has happened, so a word for a coming day is not understood as a time at
  // all.
  QTest::newRow("tomorrow") << "morgen 8:00" << qint64(-1);
  QTest::newRow("word run on") << "gesternabend" << qint64(-1);
  QTest::newRow("full date as before") << "22.12.2026 07:30" << qint64(1797921000);
}

void TankbuchTest::typedTimes()
{
  QFETCH(QString, text);
  QFETCH(qint64, utc);
  QCOMPARE(ReadEntryTime(text.toStdString(), 1797937200).time.value_or(-1), utc);
}

void TankbuchTest::changeAndDelete()
{
  std::unique_ptr<Tankbuch> book = Opened(NewPath());
  QVERIFY(book);
  const std::int64_t now = Local(2026, 12, 22);
  const std::int64_t tank = book->SaveTank(Tank("Keller")).id;
  const Saved reading = book->AddReading(tank, Reading(Local(2026, 12, 1), 80), now);
  const Saved delivery = book->AddDelivery(tank, Delivery(Local(2026, 12, 2), 800, 99.5), now);
  // A change replaces time and height under the same id. The refused change to 700 cm right after
  // it must leave the 70 cm in place, which the check on the loaded log shows.
  QVERIFY(book->ChangeReading(reading.id, Reading(Local(2026, 12, 3), 70), now).saved);
  QCOMPARE(book->ChangeReading(reading.id, Reading(Local(2026, 12, 3), 700), now).error,
           std::string("Die Höhe 700 cm liegt nicht zwischen 0 cm und dem Durchmesser (200 cm)."));
  // The new values carry no price, and the whole delivery is replaced. The old 99.5 therefore has
  // to be gone, not kept as a leftover.
  QVERIFY(book->ChangeDelivery(delivery.id, Delivery(Local(2026, 12, 2), 900), now).saved);
  TankLog log = *book->Load(tank).value;
  QCOMPARE(log.readings.at(0).reading.heightCm, 70.0);
  QCOMPARE(log.deliveries.at(0).delivery.litres, 900.0);
  QVERIFY(!log.deliveries.at(0).delivery.pricePer100Litres);
  QVERIFY(book->DeleteReading(reading.id).saved);
  // Deleting what is already gone is an error with a message, so a second window still showing the
  // entry learns that it no longer exists.
  QCOMPARE(book->DeleteReading(reading.id).error, std::string("Diese Peilung gibt es im Tankbuch nicht mehr."));
  QVERIFY(book->DeleteDelivery(delivery.id).saved);
  log = *book->Load(tank).value;
  QVERIFY(log.readings.empty() && log.deliveries.empty());
  // Changing the tank keeps it the default, and its entries with it.
  QVERIFY(book->SaveTank(Tank("Garten")).saved);
  // SaveTank() goes by the name: a known one is changed in place, a new one is added. That is why
  // two tanks are counted below and not three, and why "Keller" with its lower id is still the
  // first found for an empty name.
  QVERIFY(book->SaveTank(TankInput{.name = "Keller",
                                   .shape = TankShape{.diameter = 1.6, .length = 3.75, .ends = FlatEnds},
                                   .reserveLitres = 500.0,
                                   .energyKwhPerLitre = std::nullopt,
                                   .forecast = {}})
              .saved);
  const Fetched<TankRecord> first = book->FindTank("");
  QCOMPARE(first.value->name, std::string("Keller"));
  QCOMPARE(first.value->shape.diameter, 1.6);
  QCOMPARE(first.value->reserveLitres.value(), 500.0);
  QCOMPARE(book->Tanks().value->size(), std::size_t{2});
  QCOMPARE(book->FindTank("Dach").error, std::string("Im Tankbuch gibt es keinen Tank „Dach“."));
  QCOMPARE(book->SaveTank(Tank("")).error, std::string("Der Tank braucht einen Namen."));
}

// A tank goes with its entries, charts and degree days; its entries stay in a
// CSV beside the store, never over another file.
void TankbuchTest::deletedTankKeptAsCsv()
{
  const std::string path = NewPath();
  std::unique_ptr<Tankbuch> book = Opened(path);
  QVERIFY(book);
  const std::int64_t now = Local(2026, 12, 22);
  const std::int64_t keller = book->SaveTank(Tank("Keller")).id;
  QVERIFY(book->AddReading(keller, Reading(Local(2026, 12, 1), 80), now).saved);
  QVERIFY(book->AddDelivery(keller, Delivery(Local(2026, 12, 2), 800, 99.5), now).saved);
  // One row in each kind of data that hangs on a tank: a reading, a delivery and degree days here,
  // a chart with the second tank. Deleting a tank has to take all of them along.
  QVERIFY(book->AddDegreeDays(keller, {DegreeDays{.period = "2026-11", .value = 400.0}}).saved);
  const chart::MakerChart rows{.rows = {{0, 0}, {50, 400}, {100, 900}}};
  const std::int64_t battery =
      book->SaveTank(TankInput{.name = "Öl/Batterie",
                               .shape = {.count = 1},
                               .reserveLitres = std::nullopt,
                               .energyKwhPerLitre = std::nullopt,
                               .forecast = {},
                               .chart = StoredChart{.id = 0, .source = "b.csv", .chart = rows, .count = 1}})
          .id;
  QVERIFY(book->AddReading(battery, Reading(Local(2026, 12, 3), 75), now).saved);

  // The CSV files are expected in the folder of the database, so the test looks for them there.
  const QString folder = QFileInfo(QString::fromStdString(path)).path();
  // A file of that name already there is left alone.
  const QString taken = folder + QStringLiteral("/tankbuch-Keller-2026-12-22T080000.csv");
  {
    QFile old(taken);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("alt");
  }
  // The second name contains a slash, which in a file name would point into another folder; it has
  // to become a hyphen, as the list of files below shows.
  for (const char* name : {"Keller", "Öl/Batterie"}) {
    const TankDeleted deleted = DeleteTankKeepingEntries(*book, name, now);
    QVERIFY2(deleted.deleted, deleted.error.c_str());
    QCOMPARE(QFileInfo(QString::fromStdString(deleted.csvPath)).path(), folder);
    QFile csv(QString::fromStdString(deleted.csvPath));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray kept = csv.readAll();
    QVERIFY2(kept.startsWith("Art;Zeit;") && kept.contains("Peilung;"), kept.constData());
    // Only "Keller" had a delivery. The comparison therefore demands the word in its file and
    // forbids it in the other one.
    QCOMPARE(kept.contains("Lieferung;"), std::string(name) == "Keller");
  }
  QFile old(taken);
  QVERIFY(old.open(QIODevice::ReadOnly));
  QCOMPARE(old.readAll(), QByteArray("alt"));
  // The name for 08:00:00 was taken, so the new file gets "-2" and the old one keeps its bytes. In
  // the sorted list it comes first, because a hyphen sorts before the dot.
  QCOMPARE(QDir(folder).entryList({QStringLiteral("tankbuch-*.csv")}, QDir::Files),
           (QStringList{QStringLiteral("tankbuch-Keller-2026-12-22T080000-2.csv"),
                        QStringLiteral("tankbuch-Keller-2026-12-22T080000.csv"),
                        QStringLiteral("tankbuch-Öl-Batterie-2026-12-22T080000.csv")}));
  QVERIFY(book->Tanks().value->empty());
  QCOMPARE(DeleteTankKeepingEntries(*book, "Keller", now).error,
           std::string("Im Tankbuch gibt es keinen Tank „Keller“."));
  // Nothing of either is left in the file, and a tank of the same name starts afresh.
  const std::int64_t again = book->SaveTank(Tank("Keller")).id;
  const TankLog log = *book->Load(again).value;
  QVERIFY(log.readings.empty() && log.deliveries.empty() && log.degreeDays.empty());
}

void TankbuchTest::csvExportImportsBack()
{
  std::unique_ptr<Tankbuch> book = Opened(NewPath());
  QVERIFY(book);
  const std::int64_t now = Local(2026, 12, 22);
  const std::int64_t tank = book->SaveTank(Tank("Keller")).id;
  ReadingInput noted = Reading(Local(2026, 12, 1, 7, 45), 80.25);
  // Quotes and a semicolon are the characters the CSV itself uses, so this note comes back whole
  // only if it is quoted on writing and read accordingly.
  noted.note = "nach dem \"Sturm\"; trüb";
  QVERIFY(book->AddReading(tank, noted, now).saved);
  // June, so that the export has to write +02:00 where the December entries have +01:00. It is
  // entered second but comes first in time, which makes it entry 0 below.
  QVERIFY(book->AddReading(tank, Reading(Local(2026, 6, 11), 126, true), now).saved);
  // A note a spreadsheet would take for a formula comes back as typed.
  DeliveryInput formula = Delivery(Local(2026, 12, 5), 1234.5, 98.76);
  formula.note = "=SUMME(A1)";
  QVERIFY(book->AddDelivery(tank, formula, now).saved);
  const Fetched<LoadedLog> loaded = LoadDerived(*book, "", now);
  const std::string exportPath = folder_.path().toStdString() + "/export.csv";
  QVERIFY(ExportLogCsv(exportPath, *loaded.value).written);
  const QByteArray csv = FileBytes(QString::fromStdString(exportPath));
  QVERIFY(csv.startsWith(LogCsvHeading));
  QVERIFY2(csv.contains("Peilung;2026-06-11T08:00:00+02:00;126;ja;;;;"), csv.constData());

  // Scripts read the same entries as JSON, the note with its quotes and umlaut intact.
  const QJsonObject json =
      QJsonDocument::fromJson(QByteArray::fromStdString(LogAsJson(loaded.value->log, loaded.value->derived))).object();
  const QJsonArray entries = json["eintraege"].toArray();
  QCOMPARE(entries.size(), 3);
  QCOMPARE(entries[0].toObject()["von_oben"].toBool(), true);
  // The 126 cm were measured from the top of a 200 cm tank, so the filling height is 74 cm. The
  // JSON gives it next to the mark that it was measured from above.
  QCOMPARE(entries[0].toObject()["fuellhoehe_cm"].toDouble(), 74.0);
  QCOMPARE(entries[1].toObject()["notiz"].toString().toStdString(), noted.note);
  QCOMPARE(entries[1].toObject()["liter"].toDouble(), Litres(80.25));
  QCOMPARE(entries[2].toObject()["preis_eur_pro_100l"].toDouble(), 98.76);
  QCOMPARE(json["tank"].toObject()["voll_l"].toDouble(), 19634.9540849362);

  const std::int64_t other = book->SaveTank(Tank("Garten")).id;
  const TankLog empty = *book->Load(other).value;
  // The plan only says what would be entered; nothing is written before AddEntries(). It is made
  // against the log of the tank that shall receive the entries, as that decides the limits and
  // what is already there.
  const ImportPlan plan = PlanCsvImport(csv.toStdString(), empty, now);
  QVERIFY(plan.refused.empty());
  QCOMPARE(plan.readings.size(), std::size_t{2});
  QCOMPARE(plan.deliveries.size(), std::size_t{1});
  QVERIFY(book->AddEntries(other, plan.readings, plan.deliveries, now).saved);
  const TankLog copy = *book->Load(other).value;
  // Whole inputs are compared, so time, height, direction and note all have to survive the way
  // through the file.
  for (std::size_t i = 0; i < 2; ++i)
    QCOMPARE(copy.readings[i].reading, loaded.value->log.readings[i].reading);
  QCOMPARE(copy.deliveries[0].delivery, loaded.value->log.deliveries[0].delivery);
  // The same file again adds nothing.
  const ImportPlan again = PlanCsvImport(csv.toStdString(), copy, now);
  // The copy now holds the two readings and the delivery. They are recognised and counted, which
  // makes importing the same file twice harmless to the log.
  QCOMPARE(again.alreadyThere, 3);
  QCOMPARE(ImportSummary(again), std::string("Nichts wird eingetragen. 3 Zeilen stehen schon im Tankbuch.\n"));
}

void TankbuchTest::csvImportRefusesWithLineNumbers()
{
  const std::int64_t now = Local(2026, 12, 22);
  const TankLog log = MemoryLog({});
  // The text mixes both line ends, a blank third line, decimal commas and points, and a quoted
  // semicolon. Good rows stand among bad ones, so a refused row must not stop those after it. The
  // blank line still counts, or the numbers in the messages would not match what an editor shows.
  const std::string csv = "Art;Zeit;Höhe [cm]\r\n"
                          "Peilung;2026-12-01T08:00;80,5\r\n"
                          "\r\n"
                          "Peilung;2026-12-02;250\n"
                          "Lieferung;gestern;;;1000\n"
                          "Lieferung;02.12.2026 10:00;;;1000.5;99,9;\"Händler; bar\"\n"
                          "Peilung;2026-12-03;70;vielleicht\n"
                          "Messung;2026-12-03;70\n"
                          "Peilung;2027-12-03;70\n"
                          "Peilung;\"2026-12-03;70\n";
  const ImportPlan plan = PlanCsvImport(csv, log, now);
  QCOMPARE(plan.readings.size(), std::size_t{1});
  QCOMPARE(plan.readings[0].heightCm, 80.5);
  QCOMPARE(plan.deliveries.size(), std::size_t{1});
  // The semicolon inside the quotes belongs to the note. Splitting there would cut the note short
  // and leave a column too many.
  QCOMPARE(plan.deliveries[0].note, std::string("Händler; bar"));
  QCOMPARE(plan.deliveries[0].litres, 1000.5);
  // Each refused row has its own reason. "gestern" is accepted when typed, but not in a file,
  // where it would mean another day each time the file is read.
  QCOMPARE(ImportSummary(plan),
           std::string("1 Peilung und 1 Lieferung werden eingetragen. 6 Zeilen werden abgelehnt:\n"
                       "Zeile 4: Die Höhe 250 cm liegt nicht zwischen 0 cm und dem Durchmesser (200 cm).\n"
                       "Zeile 5: „gestern“ ist keine Zeit (etwa 2026-12-22T07:30 oder 22.12.2026 07:30).\n"
                       "Zeile 7: „vielleicht“ in der Spalte „von oben“ ist weder ja noch nein.\n"
                       "Zeile 8: „Messung“ ist weder Peilung noch Lieferung.\n"
                       "Zeile 9: Die Zeit 03.12.2027 00:00 liegt mehr als eine Minute in der Zukunft.\n"
                       "Zeile 10: Ein Anführungszeichen wird nicht geschlossen.\n"));
}

void TankbuchTest::defaultPathAndFolder()
{
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  // The XDG rules allow only absolute paths in this variable, so a relative one is ignored and the
  // default below the home folder is used.
  qputenv("XDG_DATA_HOME", "relative/ignored");
  QCOMPARE(DefaultTankbuchPath(), qgetenv("HOME").toStdString() + "/.local/share/pegulon/tankbuch.sqlite");
  const std::string data = folder_.path().toStdString() + "/data";
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data));
  QCOMPARE(DefaultTankbuchPath(), data + "/pegulon/tankbuch.sqlite");
  QVERIFY(Opened(DefaultTankbuchPath()));
  // The word struct is needed because a function of the same name hides the type.
  struct stat status {};
  QCOMPARE(stat((data + "/pegulon").c_str(), &status), 0);
  // Only the owner may enter the folder that Open() has made, as the log shows when oil is used
  // and bought.
  QCOMPARE(status.st_mode & 0777, 0700u);
  qputenv("XDG_DATA_HOME", saved);
  // A folder where the file should be is no Tankbuch and stays as it is.
  const std::string path = NewPath();
  // Makes a folder under the very name the file should have, so that Open() meets something that
  // exists and is not a regular file.
  QVERIFY(QDir().mkpath(QString::fromStdString(path)));
  const OpenOutcome opened = Tankbuch::Open(path);
  QVERIFY(!opened.book);
  QCOMPARE(opened.error, "„" + path + "“ ist keine gewöhnliche Datei und kann kein Tankbuch sein.");
}

void TankbuchTest::olderFileMigratedNewerLeftAlone()
{
  // A file as the first version wrote it: no energy column yet.
  const std::string path = NewPath();
  // An empty result means success; otherwise it is the reason. The folder has to be there before
  // sqlite3_open(), which creates files but no folders.
  QVERIFY(MakeFolderFor(path).empty());
  sqlite3* db = nullptr;
  QCOMPARE(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The row has six values, one for each column of the first version. The application id marks the
  // file as a Tankbuch; without it the file would count as a foreign database and be set aside
  // instead of migrated.
  const std::string first = std::string(FirstVersionTables) +
                            "INSERT INTO tanks VALUES (1, 'Alt', 2, 6.25, 'flach', NULL);"
                            "INSERT INTO readings VALUES (1, 1, 1796112000, 80, 0, 'alt');"
                            "PRAGMA user_version = 1; PRAGMA application_id = " +
                            std::to_string(TankbuchApplicationId);
  QCOMPARE(sqlite3_exec(db, first.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  {
    std::unique_ptr<Tankbuch> book = Opened(path);
    QVERIFY(book);
    const Fetched<TankLog> log = book->Load(book->FindTank("").value->id);
    QVERIFY(log);
    QCOMPARE(log.value->readings.at(0).reading.note, std::string("alt"));
    QCOMPARE(log.value->tank.forecast, ForecastSettings{}); // heating, 15 % hot water, 14 days
    // Stores a value in a column the file did not have when it was made, and the degree days after
    // it need a table that was missing too. Both would fail if the migration had only raised the
    // version.
    QVERIFY(book->SaveTank(Tank("Alt", std::nullopt, 9.8)).saved);
    QCOMPARE(book->FindTank("Alt").value->energyKwhPerLitre.value(), 9.8);
    const Saved days = book->AddDegreeDays(log.value->tank.id, {DegreeDays{.period = "2026-12", .value = 480.5}});
    QVERIFY2(days.saved, days.error.c_str());
    QCOMPARE(book->Load(log.value->tank.id).value->degreeDays.at(0).value, 480.5);
  }
  // A file from a newer version is not touched.
  QCOMPARE(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  QCOMPARE(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
  // Closing the last connection also moves anything left in the WAL into the database file. The
  // bytes read next therefore already contain version 99.
  sqlite3_close(db);
  const QByteArray before = FileBytes(QString::fromStdString(path));
  const OpenOutcome newer = Tankbuch::Open(path);
  QVERIFY(!newer.book);
  QVERIFY2(newer.error.find("neueren Pegulon-Version") != std::string::npos, newer.error.c_str());
  // Compares the whole file, so neither a changed page nor a lowered version would go unnoticed. A
  // newer version's file has to stay usable for that newer version.
  QCOMPARE(FileBytes(QString::fromStdString(path)), before);
}

// A file as the second version wrote it: lying tanks only, no charts. It
// keeps every tank, reading and delivery, and their litres.
void TankbuchTest::secondVersionFileMigrated()
{
  const std::string path = NewPath();
  QVERIFY(MakeFolderFor(path).empty());
  sqlite3* db = nullptr;
  QCOMPARE(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // Tanks have seven columns in this version, with the energy added last by ALTER TABLE as it was
  // then. The three tanks cover dished and flat ends, given and missing reserve, and a name with
  // an umlaut.
  const std::string second = std::string(FirstVersionTables) +
                             "ALTER TABLE tanks ADD COLUMN energy_kwh_per_l REAL;"
                             "INSERT INTO tanks VALUES (1, 'Keller', 1.6, 3.75, 'kloepper', 500, 10);"
                             "INSERT INTO tanks VALUES (2, 'Garten', 2, 6.25, 'flach', NULL, NULL);"
                             "INSERT INTO readings VALUES (1, 1, 1796112000, 80, 0, 'erste');"
                             "INSERT INTO readings VALUES (2, 1, 1796198400, 100, 1, '');"
                             "INSERT INTO deliveries VALUES (1, 1, 1796150000, 1000, 98.5, 'Heizöl');"
                             "INSERT INTO readings VALUES (3, 2, 1796112000, 80, 0, '');"
                             "INSERT INTO tanks VALUES (3, 'Öltank', 2, 6.25, 'flach', NULL, NULL);"
                             "PRAGMA user_version = 2; PRAGMA application_id = " +
                             std::to_string(TankbuchApplicationId);
  QCOMPARE(sqlite3_exec(db, second.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  std::unique_ptr<Tankbuch> book = Opened(path);
  QVERIFY(book);
  const TankShape kloepper{.diameter = 1.6, .length = 3.75, .ends = KloepperEnds};
  const Fetched<LoadedLog> keller = LoadDerived(*book, "Keller", Local(2027, 1, 1));
  QVERIFY2(keller, keller.error.c_str());
  const TankRecord& tank = keller.value->log.tank;
  // A file of that time says nothing about form, number or chart. Its tanks have to come out as
  // one lying tank without a chart.
  QVERIFY(tank.shape.form == TankForm::Lying && tank.shape.count == 1 && !tank.chart);
  QVERIFY(tank.shape.ends == KloepperEnds);
  QCOMPARE(tank.reserveLitres.value(), 500.0);
  QCOMPARE(tank.energyKwhPerLitre.value(), 10.0);
  QCOMPARE(keller.value->log.readings.size(), std::size_t{2});
  QCOMPARE(keller.value->log.readings[0].reading.note, std::string("erste"));
  QCOMPARE(keller.value->derived.readings[0].litres.value(), TankContent(80, kloepper).litres);
  // Stored as 100 cm from the top of a 160 cm tank, so 60 cm of oil. The mark for measuring from
  // above has to be read from the old column.
  QCOMPARE(keller.value->derived.readings[1].litres.value(), TankContent(60, kloepper).litres);
  QCOMPARE(keller.value->log.deliveries.at(0).delivery.pricePer100Litres.value(), 98.5);
  const Fetched<LoadedLog> garten = LoadDerived(*book, "Garten", Local(2027, 1, 1));
  QVERIFY(garten);
  QCOMPARE(garten.value->derived.readings.at(0).litres.value(), Litres(80));
  // A tank keeps the topic id it was published with; a new one spells the
  // German letters out, and one of an id taken is refused, naming the other.
  QCOMPARE(book->FindTank("Öltank").value->topicId, std::string("_ltank"));
  QCOMPARE(book->FindTank("Garten").value->topicId, std::string("garten"));
  QVERIFY(book->SaveTank(Tank("Öltank Süd", std::nullopt, std::nullopt)).saved);
  QCOMPARE(book->FindTank("Öltank Süd").value->topicId, std::string("oeltank_sued"));
  // As names "garten" and "Garten" differ, so this is no change to the existing tank. Their ids
  // would be the same, though, and two tanks would publish under one topic.
  const Saved same = book->SaveTank(Tank("garten", std::nullopt, std::nullopt));
  QVERIFY(!same.saved);
  QCOMPARE(same.error, std::string("Der Tank „garten“ bekäme für MQTT und Home Assistant dieselbe Kennung „garten“ "
                                   "wie der Tank „Garten“; bitte einen anderen Namen wählen."));
  // The migrated file takes every new kind of tank.
  QVERIFY(book->SaveTank(TankInput{.name = "Kugel",
                                   .shape = {.form = TankForm::Sphere, .diameter = 2.0},
                                   .reserveLitres = std::nullopt,
                                   .energyKwhPerLitre = std::nullopt,
                                   .forecast = {}})
              .saved);
  // The book is closed first, so that the version is then read from the file by an independent
  // connection.
  book.reset();
  QCOMPARE(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* version = nullptr;
  QCOMPARE(sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr), SQLITE_OK);
  QCOMPARE(sqlite3_step(version), SQLITE_ROW);
  QCOMPARE(sqlite3_column_int(version, 0), TankbuchSchemaVersion);
  // A statement has to be finalised before the close, or sqlite3_close() refuses and leaves the
  // connection open.
  sqlite3_finalize(version);
  sqlite3_close(db);
}

// Every form and count comes back as it was saved, with the calculation's
// full litres.
void TankbuchTest::shapesKept_data()
{
  // The litres in the headings are fixed numbers for all connected tanks together. They check the
  // calculation from outside, while the test itself compares stored and original shape.
  QTest::addColumn<TankShape>("shape");
  QTest::addColumn<QString>("heading");
  QTest::newRow("upright Klöpper") << TankShape{.form = TankForm::Upright,
                                                .diameter = 1.6,
                                                .length = 2.5,
                                                .ends = KloepperEnds}
                                   << "stehend, D = 1,6 m, H = 2,5 m, Klöpperböden DIN 28011, voll 4591 l";
  // One sphere of 2 m holds 4/3 · π · 1000 = 4188.8 l, two hold 8377.6 l, shown as 8378. A sphere
  // is fully given by its diameter, so the heading names no length.
  QTest::newRow("sphere, 2") << TankShape{.form = TankForm::Sphere, .diameter = 2.0, .count = 2}
                             << "Kugel, D = 2 m, 2 verbundene Tanks, voll 8378 l";
  // The length includes the ends. Each 2:1 end is 0.25 m deep, which leaves 1.5 m of cylinder:
  // 1178.1 l plus 261.8 l for both ends is 1439.9 l, and three tanks give 4320 l.
  QTest::newRow("lying, 3") << TankShape{.diameter = 1.0, .length = 2.0, .ends = EllipsoidalEnds, .count = 3}
                            << "D = 1 m, L = 2 m, Elliptische Böden (2:1), 3 verbundene Tanks, voll 4320 l";
}

void TankbuchTest::shapesKept()
{
  QFETCH(TankShape, shape);
  QFETCH(QString, heading);
  const std::string path = NewPath();
  std::unique_ptr<Tankbuch> book = Opened(path);
  QVERIFY(book);
  const BookReply made = SaveTankCommand(*book, TankInput{.name = "T",
                                                          .shape = shape,
                                                          .reserveLitres = std::nullopt,
                                                          .energyKwhPerLitre = std::nullopt,
                                                          .forecast = {}});
  QVERIFY2(made.ok, made.error.c_str());
  QVERIFY2(QString::fromStdString(made.text).contains(heading), made.text.c_str());
  // Opens the file anew, so that the shape comes from the stored row and not from anything the
  // first object still remembers.
  book = Opened(path);
  const Fetched<TankRecord> found = book->FindTank("T");
  QVERIFY2(found, found.error.c_str());
  const TankShape& back = found.value->shape;
  QVERIFY(back.form == shape.form && back.count == shape.count && back.ends == shape.ends);
  QCOMPARE(back.diameter, shape.diameter);
  QCOMPARE(back.length, shape.length);
  QCOMPARE(FullLitres(*found.value), TankFullContent(shape));
  // A reading from the top is measured down from the tank's own top.
  const std::int64_t now = Local(2026, 12, 22);
  QVERIFY(book->AddReading(found.value->id, Reading(Local(2026, 12, 1), 30.0, true), now).saved);
  const Fetched<LoadedLog> loaded = LoadDerived(*book, "T", now);
  QVERIFY(loaded);
  // The height to measure down from depends on the form: 250 cm for the upright tank, 200 cm for
  // the sphere and 100 cm for the lying one. That leaves 220, 170 and 70 cm of oil. Taking the
  // diameter for all would be wrong for the upright tank.
  const double fill = TankHeight(shape) * 100.0 - 30.0;
  QCOMPARE(loaded.value->derived.readings.at(0).fillHeightCm, fill);
  QCOMPARE(loaded.value->derived.readings.at(0).litres.value(), TankContent(fill, shape).litres);
}

// A tank whose content is its maker's chart: the rows live in the file, a
// changed chart or count is a new version, and every reading keeps the
// litres of the version it was entered with.
void TankbuchTest::makersChartTank()
{
  const std::string path = NewPath();
  std::unique_ptr<Tankbuch> book = Opened(path);
  QVERIFY(book);
  const chart::MakerChart first{.rows = {{0, 0}, {50, 400}, {100, 900}, {150, 1450}}};
  // Shape and chart both carry the number of connected tanks, and the lambda sets them to the same
  // value.
  const auto chartTank = [](const chart::MakerChart& rows, int count) {
    return TankInput{.name = "Batterie",
                     .shape = {.count = count},
                     .reserveLitres = std::nullopt,
                     .energyKwhPerLitre = std::nullopt,
                     .forecast = {},
                     .chart = StoredChart{.id = 0, .source = "batterie.csv", .chart = rows, .count = count}};
  };
  const BookReply made = SaveTankCommand(*book, chartTank(first, 2));
  QVERIFY2(made.ok, made.error.c_str());
  // The last row is the full content of one tank, so two hold 2 · 1450 = 2900 l, and a tenth of
  // that is the reserve.
  QCOMPARE(made.text, std::string("Tank „Batterie“ angelegt: Tabelle „batterie.csv“ (4 Zeilen), 2 verbundene Tanks, "
                                  "voll 2900 l, Reserve 290 l\n"));
  const std::int64_t now = Local(2026, 12, 22);
  const BookReply reading = AddReadingCommand(*book, "Batterie", Reading(Local(2026, 12, 1), 75), now);
  QVERIFY2(reading.ok, reading.error.c_str());
  // 75 cm lies halfway between the rows of 50 cm and 100 cm, so one tank holds 650 l and two hold
  // 1300 l, which is 44.8 % of 2900 l.
  QVERIFY2(reading.text.find("Füllhöhe 75 cm, 1300,0 l (44,8 %)") != std::string::npos, reading.text.c_str());
  // Saving the same chart again makes no new version.
  QVERIFY(book->SaveTank(chartTank(first, 2)).saved);

  const chart::MakerChart second{.rows = {{0, 0}, {50, 500}, {100, 1000}, {140, 1400}}};
  QVERIFY(book->SaveTank(chartTank(second, 2)).saved);
  QVERIFY(book->AddReading(book->FindTank("Batterie").value->id, Reading(Local(2026, 12, 5), 75), now).saved);
  // Same rows, but three tanks instead of two. The litres of a reading depend on the number as
  // well, so this has to be a version of its own, or the reading of 5 December would change.
  QVERIFY(book->SaveTank(chartTank(second, 3)).saved);
  QVERIFY(book->AddReading(book->FindTank("Batterie").value->id, Reading(Local(2026, 12, 9), 75, true), now).saved);
  // The first reading, changed, is judged by its own chart, which reaches
  // higher than the tank's current one, and keeps it.
  const Fetched<TankLog> before = book->Load(book->FindTank("Batterie").value->id);
  QVERIFY(before);
  // 145 cm is above the 140 cm the current chart ends at, but within the 150 cm of the first one.
  // A change checked against the current chart would be refused here.
  const Saved changed = book->ChangeReading(before.value->readings.at(0).id, Reading(Local(2026, 12, 1), 145.0), now);
  QVERIFY2(changed.saved, changed.error.c_str());
  // A new reading always belongs to the current chart, whose rows end at 140 cm. The message names
  // the chart's own range instead of a diameter, which this tank does not have.
  const BookReply beyond = AddReadingCommand(*book, "Batterie", Reading(Local(2026, 12, 10), 151), now);
  QVERIFY(!beyond.ok);
  QCOMPARE(beyond.error,
           std::string("Die Höhe 151 cm liegt nicht zwischen der ersten und der letzten Zeile der Tabelle (0 cm bis "
                       "140 cm)."));

  book = Opened(path);
  QVERIFY(book);
  const Fetched<LoadedLog> loaded = LoadDerived(*book, "Batterie", now);
  QVERIFY2(loaded, loaded.error.c_str());
  const std::vector<DerivedReading>& readings = loaded.value->derived.readings;
  QCOMPARE(readings.size(), std::size_t{3});
  // Between 900 l at 100 cm and 1450 l at 150 cm each centimetre is 11 l, so 145 cm gives 900 + 45
  // · 11 = 1395 l for one tank and twice that for both. The percentage is taken from the first
  // chart's own full content too.
  QCOMPARE(readings[0].litres.value(), 2 * 1395.0);
  QCOMPARE(readings[0].percent.value(), 1395.0 / 1450.0 * 100.0);
  QCOMPARE(readings[1].litres.value(), 2 * 750.0);
  // The measurement from above counts from the end of the chart in force: 140 - 75 = 65 cm. That
  // is 650 l in one tank and 1950 l in three.
  QCOMPARE(readings[2].fillHeightCm, 65.0);
  QCOMPARE(readings[2].litres.value(), 3 * 650.0);
  QCOMPARE(loaded.value->derived.fullLitres.value(), 3 * 1400.0);
  // The log brings along the two versions that are no longer current, as the older readings cannot
  // be worked out without them.
  QCOMPARE(loaded.value->log.olderCharts.size(), std::size_t{2});
  book.reset();

  sqlite3* db = nullptr;
  QCOMPARE(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* versions = nullptr;
  QCOMPARE(sqlite3_prepare_v2(db, "SELECT count(*) FROM tank_charts", -1, &versions, nullptr), SQLITE_OK);
  QCOMPARE(sqlite3_step(versions), SQLITE_ROW);
  QCOMPARE(sqlite3_column_int(versions, 0), 3);
  sqlite3_finalize(versions);
  // Rows spoiled in the file make the tank unreadable, with a reason.
  QCOMPARE(sqlite3_exec(db, "UPDATE tank_chart_rows SET litres = 100 WHERE height_cm = 140", nullptr, nullptr, nullptr),
           SQLITE_OK);
  sqlite3_close(db);
  book = Opened(path);
  const Fetched<TankRecord> spoiled = book->FindTank("Batterie");
  QVERIFY(!spoiled);
  QCOMPARE(spoiled.error, std::string("Der Tank „Batterie“ ist im Tankbuch ungültig gespeichert: Die Peiltabelle des "
                                      "Tanks ist keine gültige Tabelle."));
}

void TankbuchTest::unusableFileSetAside_data()
{
  // empty: garbage bytes instead of a database; "x": one byte of garbage;
  // "page": one page damaged
  QTest::addColumn<QByteArray>("sql");
  // Part of the new file name. It tells a damaged Tankbuch from a database that belongs to some
  // other program.
  QTest::addColumn<QString>("label");
  QTest::addColumn<bool>("headerOnly"); // as a sensor's call opens it
  QTest::newRow("garbage") << QByteArray() << "beschaedigt" << false;
  QTest::newRow("garbage, header only") << QByteArray() << "beschaedigt" << true;
  QTest::newRow("one byte of garbage") << QByteArray("x") << "beschaedigt" << true;
  QTest::newRow("one damaged page") << QByteArray("page") << "beschaedigt" << false;
  // A sound database without the application id of a Tankbuch. It is labelled as foreign, and even
  // the short check of a sensor's call has to notice this.
  QTest::newRow("foreign database") << QByteArray(
                                           "CREATE TABLE rezepte (name TEXT); INSERT INTO rezepte VALUES ('Kuchen');")
                                    << "fremd" << true;
  // The application id is right, so this counts as damaged and not as foreign. The tank table
  // lacks its columns, readings is a view and the deliveries are missing, so checking only whether
  // some of the names exist would not be enough.
  const QByteArray withoutTables = QByteArray("PRAGMA user_version = 2; CREATE TABLE tanks (id); "
                                              "CREATE VIEW readings AS SELECT 1; PRAGMA application_id = ") +
                                   QByteArray::number(TankbuchApplicationId);
  QTest::newRow("Tankbuch without its tables") << withoutTables << "beschaedigt" << false;
  QTest::newRow("Tankbuch without its tables, header only") << withoutTables << "beschaedigt" << true;
}

void TankbuchTest::unusableFileSetAside()
{
  QFETCH(QByteArray, sql);
  QFETCH(QString, label);
  QFETCH(bool, headerOnly);
  const std::string path = NewPath();
  {
    // Starts with a working Tankbuch that has been closed again, which the cases below then spoil
    // or replace.
    std::unique_ptr<Tankbuch> book = Opened(path);
    QVERIFY(book);
    QVERIFY(book->SaveTank(Tank("Keller")).saved);
  }
  if (sql.isEmpty()) {
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // More than a database header is overwritten, and the size is no whole number of 4096-byte
    // pages either.
    file.write(QByteArray(5000, '\x5A'));
  } else if (sql == "x") {
    // Shorter than a database's header, which SQLite would take for an
    // empty file and write over.
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("x");
  } else if (sql == "page") {
    // The header intact, the third page (a table's first) overwritten.
    QFile file(QString::fromStdString(path));
    QVERIFY(file.size() >= 3 * 4096);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Page 3 starts after two pages of 4096 bytes, at offset 8192. ReadWrite keeps the rest of the
    // file, where opening with Truncate would have emptied it.
    QVERIFY(file.seek(2 * 4096));
    file.write(QByteArray(4096, '\x5A'));
  } else {
    // The file is removed so that SQLite starts a new one with just the statements of the row,
    // without any table of the Tankbuch made above.
    QVERIFY(QFile::remove(QString::fromStdString(path)));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  // Taken after the damage and before the opening. The file set aside has to hold exactly these
  // bytes, as the user may still want to rescue something from them.
  const QByteArray original = FileBytes(QString::fromStdString(path));
  OpenOutcome opened = Tankbuch::Open(path, headerOnly ? Tankbuch::Use::OneChange : Tankbuch::Use::WholeLog);
  QVERIFY2(opened.book, opened.error.c_str());
  QVERIFY(QString::fromStdString(opened.setAsidePath).startsWith(QString::fromStdString(path) + "." + label + "-"));
  QCOMPARE(FileBytes(QString::fromStdString(opened.setAsidePath)), original);
  // rfind() with position 0 looks only at the beginning, so this asks whether the notice starts
  // with the name of the file.
  QCOMPARE(opened.notice.rfind("Die Datei „" + path + "“ ", 0), std::size_t{0});
  QVERIFY(opened.notice.find("beiseitegelegt; ein neues Tankbuch ist angelegt.") != std::string::npos);
  // The new log works, and opening it again puts nothing aside.
  QVERIFY(opened.book->SaveTank(Tank("Neu")).saved);
  // The first connection is closed before the second opening, which then has to find an ordinary
  // Tankbuch with the tank "Neu" and nothing to report.
  opened.book.reset();
  const OpenOutcome again = Tankbuch::Open(path);
  QVERIFY(again.book && again.notice.empty());
  QCOMPARE(again.book->FindTank("").value->name, std::string("Neu"));
}

void TankbuchTest::readOnlyFile_data()
{
  // The two ways of closing leave different files behind: the window's leaves everything in the
  // database, a sensor's may leave the WAL beside it. A read-only opening has to cope with both.
  QTest::addColumn<Tankbuch::Use>("writer");
  QTest::newRow("written by the window") << Tankbuch::Use::WholeLog;
  // A sensor's reading is still in the WAL when the file becomes read-only.
  QTest::newRow("written by a sensor") << Tankbuch::Use::OneChange;
}

void TankbuchTest::readOnlyFile()
{
  QFETCH(Tankbuch::Use, writer);
  // Root writes through file permissions, so as root the file lies on a
  // file system mounted read-only.
  const std::string folder = folder_.path().toStdString() + "/readonly";
  QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
  const bool root = geteuid() == 0;
  // The mount happens before the guard is created, so a failed mount is not unmounted. The test is
  // skipped then, since without a read-only file system root could write everywhere and the checks
  // would mean nothing.
  if (root && mount("tankbuch", folder.c_str(), "tmpfs", 0, "size=4m") != 0)
    QSKIP("running as root, but no tmpfs can be mounted to make a read-only file");
  const LeaveFolder leave{.folder = folder, .unmount = root};
  const std::string path = folder + "/tankbuch.sqlite";
  {
    std::unique_ptr<Tankbuch> book = Opened(path);
    QVERIFY(book);
    QVERIFY(book->SaveTank(Tank("Keller")).saved);
  }
  {
    // The reading is written by a second opening in the way the row names; the tank itself was
    // always saved by the window's. The block closes it before anything is made read-only.
    OpenOutcome opened = Tankbuch::Open(path, writer);
    QVERIFY2(opened.book, opened.error.c_str());
    QVERIFY(opened.book
                ->AddReading(opened.book->FindTank("").value->id, Reading(Local(2026, 12, 1), 80), Local(2026, 12, 22))
                .saved);
  }
  // Root remounts the same tmpfs read-only. Otherwise both file and folder lose their write
  // permission, because SQLite also creates its WAL and shared memory files in the folder.
  if (root)
    QCOMPARE(mount("tankbuch", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=4m"), 0);
  else
    QCOMPARE(chmod(path.c_str(), 0444) == 0 && chmod(folder.c_str(), 0555) == 0, true);
  const QByteArray before = FileBytes(QString::fromStdString(path));
  {
    OpenOutcome opened = Tankbuch::Open(path);
    if (opened.book) {
      // Opening succeeds and the reading is there, the one in the WAL included. The book knows
      // that it cannot write, so only the attempt to add an entry is refused.
      QVERIFY(opened.book->ReadOnly());
      const Fetched<TankLog> log = opened.book->Load(opened.book->FindTank("").value->id);
      QCOMPARE(log.value->readings.size(), std::size_t{1});
      const Saved saved =
          opened.book->AddReading(log.value->tank.id, Reading(Local(2026, 12, 2), 79), Local(2026, 12, 22));
      QVERIFY(!saved.saved);
      // The reason has to fit the cause, the file system for root and the folder's permission
      // otherwise, and it has to say that nothing was changed.
      QCOMPARE(saved.error, "Das Tankbuch „" + path + "“ lässt sich nicht schreiben: " +
                                (root ? std::string("das Dateisystem ist nur lesbar")
                                      : "der Ordner „" + folder + "“ ist schreibgeschützt") +
                                ". Nichts wurde geändert.");
    } else {
      QFAIL(opened.error.c_str());
    }
    // A file that cannot be written is not a damaged one. It must neither be set aside nor be
    // replaced by a new Tankbuch.
    QVERIFY(opened.setAsidePath.empty());
  }
  QCOMPARE(FileBytes(QString::fromStdString(path)), before);
}

void TankbuchTest::sensorReadingsReachTheDatabase()
{
  const std::string path = NewPath();
  const std::int64_t tank = Opened(path)->SaveTank(Tank("Keller")).id;
  // The size of the WAL beside the database. A file that does not exist has size 0, so a removed
  // WAL and an emptied one look the same here.
  const auto walBytes = [&] { return QFileInfo(QString::fromStdString(path + "-wal")).size(); };
  // A cron job's readings, each its own connection as each is its own process.
  qint64 largestWal = 0;
  // Three times the number of pages after which a short opening empties the WAL, so that this has
  // to happen repeatedly and not just once by chance.
  const int readings = 3 * Tankbuch::OneChangeCheckpointPages;
  for (int i = 0; i < readings; ++i) {
    OpenOutcome opened = Tankbuch::Open(path, Tankbuch::Use::OneChange);
    QVERIFY2(opened.book, opened.error.c_str());
    // The heights fall by half a centimetre an hour from 150 cm. They stay valid up to i = 300,
    // and the times stay before 22 December up to 504 hours, which limits how large the page
    // constant may become for this test.
    QVERIFY(opened.book->AddReading(tank, Reading(Local(2026, 12, 1) + 3600 * i, 150.0 - 0.5 * i), Local(2026, 12, 22))
                .saved);
    // The connection is closed before the size is taken, as the end of a cron job's process would
    // close it. What is measured is the WAL the next process finds.
    opened.book.reset();
    largestWal = std::max(largestWal, walBytes());
  }
  // Each process reads the whole WAL before it starts: it must not keep growing.
  const qint64 walPage = 24 + 4096;
  QVERIFY2(largestWal <= 32 + (Tankbuch::OneChangeCheckpointPages + 4) * walPage,
           qPrintable(QStringLiteral("the WAL grew to %1 bytes").arg(largestWal)));
  // After the window's close the database file alone holds every reading:
  // that is what a copy taken while no Pegulon runs contains.
  {
    // Opened and closed at once in the window's way. The closing alone has to bring the WAL into
    // the database file.
    QVERIFY(Opened(path));
  }
  QCOMPARE(walBytes(), qint64{0});
  const std::string copy = NewPath();
  QVERIFY(QDir().mkpath(QFileInfo(QString::fromStdString(copy)).path()));
  // Copies the database file without anything beside it. A reading still in the WAL would be
  // missing in the copy and the count below would show it.
  QVERIFY(QFile::copy(QString::fromStdString(path), QString::fromStdString(copy)));
  std::unique_ptr<Tankbuch> copied = Opened(copy);
  QVERIFY(copied);
  QCOMPARE(copied->Load(tank).value->readings.size(), std::size_t(readings));
}

void TankbuchTest::fullDisk()
{
  // A small tmpfs when root may mount one, else a limit on the file size.
  const std::string folder = folder_.path().toStdString() + "/full";
  QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
  const bool mounted = geteuid() == 0 && mount("tankbuch", folder.c_str(), "tmpfs", 0, "size=256k") == 0;
  const LeaveFolder leave{.folder = folder, .unmount = mounted};
  const std::string path = folder + "/tankbuch.sqlite";
  // 100000 readings are far more than 256 KiB can hold, so the writer is certain to meet the
  // limit. The file limit used without a mount is 262144 bytes, the same size as the tmpfs.
  QStringList arguments = {QString::fromStdString(path), QStringLiteral("100000"), QStringLiteral("--fill")};
  if (!mounted)
    arguments << QStringLiteral("--file-limit") << QStringLiteral("262144");
  QProcess writer;
  writer.start(Writer(), arguments);
  QVERIFY(writer.waitForFinished(60000));
  const QString output = QString::fromUtf8(writer.readAllStandardOutput());
  const QString errors = QString::fromUtf8(writer.readAllStandardError());
  // The writer has to get through the full disk as an orderly refusal and end with 0; a crash or a
  // kill by signal would not give that.
  QCOMPARE(writer.exitCode(), 0);
  QVERIFY2(errors.contains(QStringLiteral("kein Platz mehr auf dem Gerät. Nichts wurde geändert.")),
           qPrintable(errors));
  const qsizetype saved = output.count(QStringLiteral("saved "));
  // More than ten must have been saved before, or the disk would have been full already after
  // making the tables and the count below would prove little.
  QVERIFY(saved > 10);
  {
    // Reading needs no space; every reading reported as saved is there.
    std::unique_ptr<Tankbuch> book = Opened(path);
    QVERIFY(book);
    const Fetched<TankLog> log = book->Load(book->FindTank("").value->id);
    QVERIFY2(log, log.error.c_str());
    // Equality works in both directions: no reading reported as saved may be missing, and the one
    // refused for lack of space must not be there in part.
    QCOMPARE(qsizetype(log.value->readings.size()), saved);
  }
}

void TankbuchTest::writersLoseNothing_data()
{
  QTest::addColumn<int>("writers");  // every second one opens the file anew for each reading
  QTest::addColumn<int>("readings"); // each
  QTest::newRow("two, 1000 readings each") << 2 << 1000;
  // All of them find no file and make it at once.
  QTest::newRow("eight on a new file") << 8 << 40;
}

void TankbuchTest::writersLoseNothing()
{
  QFETCH(int, writers);
  QFETCH(int, readings);
  const std::string path = NewPath();
  // A QProcess can be neither copied nor moved, so the vector holds pointers. They are all started
  // before the first wait, which makes the writers really run at the same time.
  std::vector<std::unique_ptr<QProcess>> processes;
  for (int i = 0; i < writers; ++i) {
    processes.push_back(std::make_unique<QProcess>());
    QStringList arguments = {QString::fromStdString(path), QString::number(readings), QStringLiteral("--slot"),
                             QString::number(i)};
    // Writers with an odd number open the file for each reading as a cron job does, while the
    // others keep one connection. Both kinds then compete for the lock.
    if (i % 2 == 1)
      arguments << QStringLiteral("--reopen");
    processes.back()->start(Writer(), arguments);
  }
  for (const auto& writer : processes) {
    QVERIFY(writer->waitForFinished(120000));
    // A lock that stayed busy too long would be reported here. The check comes before the count so
    // that a failure shows the writer's own words.
    QCOMPARE(QString::fromUtf8(writer->readAllStandardError()), QString());
    QCOMPARE(writer->exitCode(), 0);
    QCOMPARE(QString::fromUtf8(writer->readAllStandardOutput()).count(QStringLiteral("saved ")), readings);
  }
  std::unique_ptr<Tankbuch> book = Opened(path);
  QVERIFY(book);
  // The writers share one tank. Two of them finding it missing at the same moment must not make
  // two.
  QCOMPARE(book->Tanks().value->size(), std::size_t{1});
  QCOMPARE(book->Load(book->FindTank("").value->id).value->readings.size(), std::size_t(writers * readings));
  // While one process makes the new file, another may see it without tables or application id. It
  // has to wait and not set the half-made file aside as a foreign one.
  QVERIFY(QDir(QFileInfo(QString::fromStdString(path)).path()).entryList({QStringLiteral("*.fremd-*")}).isEmpty());
}

void TankbuchTest::readerSeesWriter()
{
  const std::string path = NewPath();
  std::unique_ptr<Tankbuch> window = Opened(path);
  QVERIFY(window);
  const std::int64_t tank = window->SaveTank(Tank("Tank")).id;
  QProcess cron;
  cron.start(Writer(), {QString::fromStdString(path), QStringLiteral("300"), QStringLiteral("--reopen")});
  QVERIFY(cron.waitForStarted());
  std::size_t seen = 0;
  int added = 0;
  // The loop runs as long as the other process writes, reading all the time from a connection that
  // stays open. The number of readings may stand still between two loads but must never go back.
  while (cron.state() != QProcess::NotRunning) {
    const Fetched<TankLog> log = window->Load(tank);
    QVERIFY2(log, log.error.c_str());
    QVERIFY(log.value->readings.size() >= seen);
    seen = log.value->readings.size();
    // At most 20 readings are added from this side, spread over the run so that they fall between
    // the other's. Their times lie almost six days back and one second apart, which gives each its
    // own.
    if (added < 20) {
      const Saved saved = window->AddReading(tank, Reading(NowUtc() - 500000 + added, 120), NowUtc());
      QVERIFY2(saved.saved, saved.error.c_str());
      ++added;
    }
    // Waits up to 5 ms and lets QProcess notice the end of the process; without it the state would
    // never change and the loop would not finish.
    cron.waitForFinished(5);
  }
  QCOMPARE(QString::fromUtf8(cron.readAllStandardError()), QString());
  QCOMPARE(cron.exitCode(), 0);
  // added is used in place of a fixed 20, because a fast writer may be done before the loop has
  // come round that often.
  QCOMPARE(window->Load(tank).value->readings.size(), std::size_t(300 + added));
  // And the other side sees the window's readings.
  QProcess reader;
  // With 0 readings to write the program only reports how many it sees, so this is a fresh process
  // reading what the window has written.
  reader.start(Writer(), {QString::fromStdString(path), QStringLiteral("0")});
  QVERIFY(reader.waitForFinished(30000));
  QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()), QStringLiteral("seen %1\n").arg(300 + added));
}

// A listing read a page at a time holds no snapshot between its pages: a
// writer's checkpoint empties the WAL meanwhile, and the entries after the
// page come in time order, the new one among them.
void TankbuchTest::pagedReaderLetsCheckpointsThrough()
{
  const std::string path = NewPath();
  std::unique_ptr<Tankbuch> book = Opened(path);
  QVERIFY(book);
  const std::int64_t tank = book->SaveTank(Tank("Tank")).id;
  const std::int64_t now = NowUtc();
  const int count = 3 * BookEntries::PageSize;
  std::vector<ReadingInput> readings;
  // The readings are hourly and the last lies more than count hours back. The one added later at
  // now - 60 therefore comes after them all, on a page not yet read.
  for (int i = 0; i < count; ++i)
    readings.push_back(Reading(now - 2 * count * 3600 + std::int64_t{i} * 3600, 150.0 - i * 0.01));
  QVERIFY(book->AddEntries(tank, readings, {}, now).saved);
  const std::vector<DeliveryEntry> deliveries;
  BookEntries entries(*book, tank, deliveries);
  std::int64_t last = INT64_MIN;
  int seen = 0;
  // Ten entries past the first page, so a second page has been fetched and the listing stands in
  // the middle of it when the writer comes.
  for (; seen < BookEntries::PageSize + 10; ++seen) {
    const std::optional<LogEntry> entry = entries.Next();
    QVERIFY(entry && entry->reading);
    last = entry->reading->reading.timeUtc;
  }
  std::unique_ptr<Tankbuch> writer = Opened(path);
  QVERIFY(writer->AddReading(tank, Reading(now - 60, 100.0), now).saved);
  sqlite3* db = nullptr;
  QCOMPARE(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* checkpoint = nullptr;
  // This checkpoint empties the WAL to length 0, which it can only do when no reader still needs
  // an older state. The first column of its result is 1 if something held it back.
  QCOMPARE(sqlite3_prepare_v2(db, "PRAGMA wal_checkpoint(TRUNCATE)", -1, &checkpoint, nullptr), SQLITE_OK);
  QCOMPARE(sqlite3_step(checkpoint), SQLITE_ROW);
  const int busy = sqlite3_column_int(checkpoint, 0);
  sqlite3_finalize(checkpoint);
  sqlite3_close(db);
  QCOMPARE(busy, 0);
  QCOMPARE(QFileInfo(QString::fromStdString(path + "-wal")).size(), qint64(0));
  // Goes on with the same listing. The comparison is strict, so neither a repeated entry at the
  // edge of a page nor one out of order would pass.
  while (const std::optional<LogEntry> entry = entries.Next()) {
    QVERIFY(entry->reading->reading.timeUtc > last);
    last = entry->reading->reading.timeUtc;
    ++seen;
  }
  // Next() gives nothing at the end and also when reading fails. The error text is what tells the
  // two apart.
  QVERIFY(entries.Error().empty());
  QCOMPARE(seen, count + 1);
  QCOMPARE(last, now - 60);
}

void TankbuchTest::killedWriterKeepsCommitted()
{
  const std::string path = NewPath();
  QProcess writer;
  // A million readings are far more than the test waits for, so the writer is still at work when
  // it is killed.
  writer.start(Writer(), {QString::fromStdString(path), QStringLiteral("1000000")});
  QVERIFY(writer.waitForStarted());
  QByteArray output;
  // New output is appended and the whole of it counted again, since a piece may end in the middle
  // of a word. The loop also ends if nothing arrives for 30 seconds, and the check below then
  // fails.
  while (output.count("saved ") < 300 && writer.waitForReadyRead(30000))
    output += writer.readAllStandardOutput();
  QVERIFY(output.count("saved ") >= 300);
  kill(static_cast<pid_t>(writer.processId()), SIGKILL); // most of its time it is inside a transaction
  QVERIFY(writer.waitForFinished(30000));
  // What the writer had printed before its end may still be in the pipe. Without this rest, more
  // readings would seem to be stored than were reported.
  output += writer.readAllStandardOutput();
  const qsizetype reported = output.count("saved ");
  OpenOutcome opened = Tankbuch::Open(path);
  QVERIFY2(opened.book, opened.error.c_str());
  // An interrupted transaction is ordinary for SQLite, which drops it on the next opening. The
  // file must not be taken for damaged and set aside.
  QVERIFY(opened.notice.empty());
  const std::size_t stored = opened.book->Load(opened.book->FindTank("").value->id).value->readings.size();
  // Every reported reading is there; at most the one committed as it was killed is not reported yet.
  QVERIFY2(qsizetype(stored) == reported || qsizetype(stored) == reported + 1,
           qPrintable(QStringLiteral("%1 stored, %2 reported").arg(stored).arg(reported)));
}

// The zone, the home folder and the data folder have to be set before any test converts a time or
// asks for the default path. The fixed dates and UTC seconds in the tables hold for this zone
// alone.
int main(int argc, char* argv[])
{
  // Local time as a German user has it, and no way to the real user's data.
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  // Being static, it lives until the program ends and removes the folder then, after the tests are
  // over.
  static QTemporaryDir home;
  if (!home.isValid())
    return 1;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
  // QProcess needs an application object for its events, so it is created before the tests run,
  // but after the environment is set.
  QCoreApplication application(argc, argv);
  TankbuchTest test;
  // The result is 0 when every test passed and otherwise not, so it serves directly as the exit
  // code.
  return QTest::qExec(&test, argc, argv);
}

#include "tankbuch_test.moc"
