// SPDX-License-Identifier: GPL-3.0-or-later
// The Tankbuch as a sensor's cron job and a script meet it: the real program
// writing into and reading from a real SQLite file in a temporary folder.
#include "file_faults.h"
#include "program_environment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

namespace {

// Runs the program as a child process and compares its exit status, its two outputs and the store
// it leaves with values worked out here. Run() gives back an Outcome for each call, and Entries()
// reads the log through the program's own JSON rather than through SQLite. init() gives each test
// a fresh folder, which Environment() hands to the program as its place for data, so a test first
// has to create the tank it needs. PeakKibibytes() stands apart: it forks by itself, because it
// needs the child's resource usage.
struct Outcome {
  int status = -1;
  QString out;
  QString err;
};

// The content of a horizontal cylinder with flat ends from the segment of
// the circle: L (R² acos((R - h) / R) - (R - h) √(2Rh - h²)), in litres.
double SegmentLitres(double hCm, double diameterM, double lengthM)
{
  // For 80 cm in a tank of 2 m × 6.25 m, r is 1 and h is 0.8: acos(0.2) - 0.2 × √0.96 is 1.17348
  // m², times 6.25 m gives 7334.2 l. Above the middle r - h turns negative and the same formula
  // still holds; at h = 2r it gives the full π r² L. A height outside 0 to 2r would give NaN.
  const double r = diameterM / 2.0;
  const double h = hCm / 100.0;
  return lengthM * (r * r * std::acos((r - h) / r) - (r - h) * std::sqrt(2.0 * r * h - h * h)) * 1000.0;
}

// The peak resident memory of the program run with these arguments, its
// output thrown away, in KiB; -1 where it did not end well.
long PeakKibibytes(const QStringList& arguments)
{
  // These byte arrays own the characters that argv points into, so they must outlive the execv
  // call and must not change once the pointers are taken.
  std::vector<QByteArray> texts = {QByteArrayLiteral(PEGULON_PROGRAM)};
  for (const QString& argument : arguments)
    texts.push_back(argument.toUtf8());
  std::vector<char*> argv;
  for (QByteArray& text : texts)
    argv.push_back(text.data());
  // execv finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  // The child keeps the test's own environment, not the one of BookCliTest::Environment(), so the
  // arguments have to name the store with --buch-datei. Should execv fail, the child leaves with
  // 127, which the parent reports as -1 like any other failure.
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child, whereas getrusage for children would give the largest
  // of all those waited for so far. Linux counts ru_maxrss in KiB.
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

// A file that cannot be opened gives a marker text instead of nothing, so that a missing file does
// not compare equal to an empty one.
QByteArray FileBytes(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

// Qt Test runs the private slots as tests, except init(), which it calls before each test and
// before each row of a test with data. A slot whose name ends in _data supplies the rows for the
// slot of the same name without that ending. The private functions below the slots are helpers and
// are not run by themselves.
class BookCliTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void forecastOfThreeReadings();
  void deliveryOfTheFullTankAndTankSettings();
  void degreeDaysImport();
  void sensorReadings_data();
  void sensorReadings();
  void sensorStreamThinned();
  void refused_data();
  void refused();
  void logAsCsvFile();
  void batteryOfChartTanks();
  void twoWritersLoseNothing();
  void storeCannotBeWritten_data();
  void storeCannotBeWritten();
  void listingMemoryStaysFlat_data();
  void listingMemoryStaysFlat();

private:
  QProcessEnvironment Environment() const;
  Outcome Run(const QStringList& arguments, const QByteArray& input = {});
  QJsonArray Entries();
  // Where the program puts its store when no --buch-datei is given. Tests use it to see that a
  // refused call made no file, or left the file's bytes as they were.
  QString Book() const { return data_->filePath(QStringLiteral("pegulon/tankbuch.sqlite")); }

  std::unique_ptr<QTemporaryDir> data_;
};

// Every test starts without a Tankbuch, in a data folder of its own.
void BookCliTest::init()
{
  // Assigning the new folder destroys the previous one, and QTemporaryDir removes its files with
  // it.
  data_ = std::make_unique<QTemporaryDir>();
  QVERIFY(data_->isValid());
}

QProcessEnvironment BookCliTest::Environment() const
{
  // The time zone is fixed to UTC so that a time without a zone means the same on every machine:
  // sensorStreamThinned() gives 2026-12-01T08:00 and expects 08:00:00Z back.
  return pegulon::test::ProgramEnvironment(*data_, QStringLiteral("UTC"));
}

Outcome BookCliTest::Run(const QStringList& arguments, const QByteArray& input)
{
  QProcess process;
  process.setProcessEnvironment(Environment());
  process.start(QStringLiteral(PEGULON_PROGRAM), arguments);
  process.write(input);
  // A program that reads standard input, as --buch-peilung - does, waits for more until this end
  // is closed. With no input given it finds the end at once.
  process.closeWriteChannel();
  // A crash or a run of more than 60 seconds gives an Outcome of status -1 and empty texts, which
  // matches none of the statuses expected in these tests.
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
    return {};
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

QJsonArray BookCliTest::Entries()
{
  // A failure is only a warning here, since QCOMPARE returns without a value and cannot stand in a
  // function that returns one. The caller then gets an empty array, and its check of the size
  // fails with the warning printed beside it.
  const Outcome log = Run({"--buch", "--json"});
  if (log.status != 0)
    qWarning("--buch --json: %s", qPrintable(log.err));
  return QJsonDocument::fromJson(log.out.toUtf8()).object().value(QStringLiteral("eintraege")).toArray();
}

// 80, 74 and 69 cm ten days apart in a 2 m × 6,25 m tank of even use: it
// uses (V₁ − V₃) / 20 days a day and, from the last reading on, meets the
// reserve of 10 % of the full tank (π R² L) that many litres later. A
// delivery after them moves the date on by its litres at that rate.
void BookCliTest::forecastOfThreeReadings()
{
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25", "--nutzung", "gleichmaessig"}).status, 0);
  // Times are counted from midnight UTC of the current day, so that the readings are always recent
  // and whole days apart.
  const QDateTime today(QDateTime::currentDateTimeUtc().date(), QTime(0, 0), Qt::UTC);
  const QDateTime last = today.addDays(-5);
  const QStringList heights = {"80", "74", "69"};
  // The readings fall 25, 15 and 5 days before today, which puts 20 days between the first and the
  // last.
  for (int i = 0; i < 3; ++i) {
    const QString time = today.addDays(-25 + 10 * i).toString(QStringLiteral("yyyy-MM-ddThh:mm")) + "Z";
    const Outcome added = Run({"--buch-peilung", heights[i], "--zeit", time});
    QCOMPARE(added.status, 0);
    QVERIFY2(added.err.isEmpty(), qPrintable(added.err));
  }

  const double v1 = SegmentLitres(80, 2, 6.25);
  const double v3 = SegmentLitres(69, 2, 6.25);
  // About 7334.2 l less 6005.5 l is 1328.8 l in 20 days, or 66.4 l a day.
  const double perDay = (v1 - v3) / 20.0;
  // The full tank holds 19635 l, so its reserve is 1963.5 l. The order expected further down fills
  // to 95 % from that reserve: 18653.2 - 1963.5 is 16689.7 l, rounded down to whole hundreds,
  // 16600 l.
  const double full = std::numbers::pi * 1.0 * 6.25 * 1000.0;
  const double reserve = 0.1 * full;
  // From the last reading, 6005.5 - 1963.5 = 4042 l remain above the reserve, which last about
  // 60.8 days at 66.4 l a day. The time is counted in milliseconds so that rounding stays well
  // below the second allowed in the comparison.
  const QDateTime reserveTime = last.addMSecs(qint64(std::llround((v3 - reserve) / perDay * 86400.0 * 1000.0)));
  QCOMPARE(std::lround(perDay), 66L); // the litres a day a person is told

  const Outcome json = Run({"--prognose", "--json"});
  QCOMPARE(json.status, 0);
  const QJsonObject forecast = QJsonDocument::fromJson(json.out.toUtf8()).object();
  QCOMPARE(forecast.value("peilungen").toInt(), 3);
  QVERIFY2(std::fabs(forecast.value("liter_pro_tag").toDouble() - perDay) < 1e-9 * perDay, qPrintable(json.out));
  QVERIFY(std::fabs(forecast.value("reserve_l").toDouble() - reserve) < 1e-9);
  // The printed time has whole seconds only, hence the tolerance of one second.
  const QDateTime printed = QDateTime::fromString(forecast.value("zeit_utc").toString(), Qt::ISODate);
  QVERIFY2(std::abs(printed.secsTo(reserveTime)) <= 1, qPrintable(json.out));
  QCOMPARE(forecast.value("datum").toString(), reserveTime.date().toString(Qt::ISODate));
  // No --lieferzeit was given for this tank, so the order date lies the default of 14 days before
  // the reserve is reached.
  QCOMPARE(forecast.value("bestellen_bis").toString(), reserveTime.addDays(-14).date().toString(Qt::ISODate));
  // It comes on the day the reserve is reached: the room then.
  QCOMPARE(forecast.value("bestellmenge_l").toDouble(), std::floor((0.95 * full - reserve) / 100) * 100);
  QCOMPARE(forecast.value("modell").toObject().value("nutzung").toString(), QStringLiteral("gleichmaessig"));

  const Outcome text = Run({"--prognose"});
  QCOMPARE(text.status, 0);
  const QLocale german(QLocale::German);
  const QString date = german.toString(reserveTime.date(), QStringLiteral("d. MMMM yyyy"));
  QVERIFY2(text.out.startsWith("Der Vorrat reicht bis etwa " + date), qPrintable(text.out));
  QVERIFY2(text.out.contains(QStringLiteral(", 66 l am Tag); bestellen Sie bis etwa ") +
                             german.toString(reserveTime.addDays(-14).date(), QStringLiteral("d. MMMM yyyy"))),
           qPrintable(text.out));
  // The use in the sentence is rounded to whole litres: 1328.8 becomes 1329 l.
  QVERIFY2(text.out.contains(QStringLiteral("Verbrauch seit der ersten Peilung: 66 l am Tag, %1 l in 20,0 Tagen")
                                 .arg(std::lround(v1 - v3))),
           qPrintable(text.out));

  // A delivery after the readings: still a forecast, later by its litres.
  const QString delivered = today.addDays(-2).toString(QStringLiteral("yyyy-MM-ddThh:mm")) + "Z";
  // At 66.4 l a day, 3000 l move the expected time on by about 45.2 days.
  QCOMPARE(Run({"--buch-lieferung", "3000", "--zeit", delivered}).status, 0);
  const QJsonObject after = QJsonDocument::fromJson(Run({"--prognose", "--json"}).out.toUtf8()).object();
  QCOMPARE(after.value("prognose").toString(), QStringLiteral("reicht"));
  const QDateTime later = QDateTime::fromString(after.value("zeit_utc").toString(), Qt::ISODate);
  QVERIFY2(std::abs(later.secsTo(reserveTime.addMSecs(qint64(std::llround(3000.0 / perDay * 86400e3))))) <= 1,
           qPrintable(after.value("zeit_utc").toString()));

  // More than the room the model leaves at the delivery's time is refused,
  // naming the room; --trotzdem enters it. The time is given, so that the
  // room is the same whichever clock the program and this test read.
  const QByteArray before = Run({"--buch", "--csv"}).out.toUtf8();
  const QString atToday = today.toString(QStringLiteral("yyyy-MM-ddThh:mm")) + "Z";
  const Outcome refused = Run({"--buch-lieferung", "16000", "--zeit", atToday});
  // The model's content at this time is the last reading plus the delivery less five days of use:
  // 6005.5 + 3000 - 332.2 = 8673.3 l. That leaves about 10961.7 l of room, too little for 16000 l.
  const double room = full - (v3 + 3000.0 - last.secsTo(today) / 86400.0 * perDay);
  QCOMPARE(refused.status, 1);
  const QString told = QStringLiteral("passt nicht in den Tank: frei sind zu dieser Zeit etwa ");
  // If the text is missing, indexOf gives -1 and the sum falls one short of the text's length; the
  // check of at below then fails instead of reading a number from the wrong place.
  const qsizetype at = refused.err.indexOf(told) + told.size();
  const QString roomText = refused.err.mid(at, refused.err.indexOf(QStringLiteral(" l."), at) - at);
  // The room must agree within one litre and must contain a comma, so it is told with decimals in
  // the German manner.
  QVERIFY2(at >= told.size() && std::fabs(german.toDouble(roomText) - room) < 1.0 && roomText.contains(',') &&
               refused.err.contains("--trotzdem"),
           qPrintable(refused.err));
  QCOMPARE(Run({"--buch", "--csv"}).out.toUtf8(), before);
  QCOMPARE(Run({"--buch-lieferung", "16000", "--zeit", atToday, "--trotzdem"}).status, 0);
  // Three readings and two deliveries: the refused attempt left no entry, and the one with
  // --trotzdem did.
  QCOMPARE(Entries().size(), 5);
}

// The full tank as shown fits into an empty one, and no more; the settings
// of the forecast are kept until changed and refused out of their range.
void BookCliTest::deliveryOfTheFullTankAndTankSettings()
{
  // No reading is entered in this test, so no measured content narrows the room and the size of
  // the tank alone sets the limit.
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25", "--warmwasser", "20", "--lieferzeit", "21"}).status, 0);
  // The tank's exact content is 19634.95 l, slightly less than the 19635 l shown. A person who
  // types the number shown must not be refused, yet 19636 l is too much.
  const Outcome full = Run({"--buch-lieferung", "19635"});
  QVERIFY2(full.status == 0, qPrintable(full.err));
  const Outcome over = Run({"--buch-lieferung", "19636"});
  QCOMPARE(over.status, 1);
  QVERIFY2(over.err.contains("ist mehr, als der ganze Tank fasst (19635 l)"), qPrintable(over.err));
  // Saving the same name again changes the existing tank. Only --reserve is given this time, so
  // hot water and delivery time have to come from the first call.
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25", "--reserve", "900"}).status, 0);
  const QJsonObject model =
      QJsonDocument::fromJson(Run({"--prognose", "--json"}).out.toUtf8()).object().value("modell").toObject();
  QCOMPARE(model.value("warmwasser_prozent").toDouble(), 20.0);
  QCOMPARE(model.value("nutzung").toString(), QStringLiteral("heizung"));
  QCOMPARE(
      QJsonDocument::fromJson(Run({"--prognose", "--json"}).out.toUtf8()).object().value("lieferzeit_tage").toInt(),
      21);
  // A value out of range is refused by the task, a wrong word by the command line.
  for (const auto& [wrong, status] :
       {std::pair{QStringList{"--warmwasser", "95"}, 1}, std::pair{QStringList{"--lieferzeit", "2,5"}, 1},
        std::pair{QStringList{"--nutzung", "zisterne"}, 2}}) {
    // The wrong option goes with an otherwise valid change of the same tank, so the refusal can
    // come only from that option, and the message must begin with its name.
    const Outcome refused = Run(QStringList{"--buch-tank", "Keller", "2", "6,25"} + wrong);
    QCOMPARE(refused.status, status);
    QVERIFY2(refused.err.startsWith("pegulon: " + wrong[0]), qPrintable(refused.err));
  }
  // None of the three refused calls has touched the delivery time set at the start.
  QCOMPARE(
      QJsonDocument::fromJson(Run({"--prognose", "--json"}).out.toUtf8()).object().value("lieferzeit_tage").toInt(),
      21);
}

// Degree days change the fit; a wrong line is named and nothing is stored.
void BookCliTest::degreeDaysImport()
{
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25", "--warmwasser", "0"}).status, 0);
  const QDateTime today(QDateTime::currentDateTimeUtc().date(), QTime(12, 0), Qt::UTC);
  const QStringList heights = {"150", "140", "128"};
  // Readings at noon 20, 11 and 2 days before today, with the higher use in the second interval:
  // 10 cm go in the first nine days and 12 cm in the next nine.
  for (int i = 0; i < 3; ++i)
    QCOMPARE(Run({"--buch-peilung", heights[i], "--zeit",
                  today.addDays(-20 + 9 * i).toString(QStringLiteral("yyyy-MM-ddThh:mm")) + "Z"})
                 .status,
             0);
  // Asks the program anew at each call, so the value follows what the store holds at that moment.
  const auto perMille = [&] {
    return QJsonDocument::fromJson(Run({"--prognose", "--json"}).out.toUtf8())
        .object()
        .value("modell")
        .toObject()
        .value("l_pro_promille")
        .toDouble();
  };
  // The rate before degree days of the tank's own are imported; later values are measured against
  // it.
  const double mean = perMille();
  // The first ten days twice as cold as the second nine, in a file of days.
  QString days = QStringLiteral("Datum;Gradtage\n");
  // The loop runs from -20 to -2, which makes 19 days. The nine before day -11 have 20 Kd each and
  // the other ten have 10 Kd, so the import must report 180 + 100 = 280 Kd. One value is written
  // with a comma and the other with a point, and both must be read.
  for (int d = -20; d <= -2; ++d)
    days += today.addDays(d).toString(QStringLiteral("yyyy-MM-dd")) + (d < -11 ? ";20,0\n" : ";10.0\n");
  const QString file = data_->filePath(QStringLiteral("gradtage.csv"));
  const QString wrongFile = data_->filePath(QStringLiteral("falsch.csv"));
  QFile out(file), wrong(wrongFile);
  QVERIFY(out.open(QIODevice::WriteOnly) && wrong.open(QIODevice::WriteOnly));
  out.write(days.toUtf8());
  wrong.write((days + "2026-13;5\n").toUtf8());
  // Closing writes out what QFile still buffers; the program would otherwise find a short or empty
  // file.
  out.close();
  wrong.close();

  const QByteArray before = FileBytes(Book());
  const Outcome refused = Run({"--gradtage", wrongFile});
  QCOMPARE(refused.status, 1);
  QVERIFY2(refused.err.contains(", Zeile 21: kein gültiger Monat „2026-13“"), qPrintable(refused.err));
  // The bytes of the file are compared, which is stricter than comparing a listing: the refused
  // import may not leave even an unseen change.
  QCOMPARE(FileBytes(Book()), before);
  QCOMPARE(perMille(), mean);
  const Outcome imported = Run({"--gradtage", file});
  QVERIFY2(imported.status == 0 && imported.out.contains("19 Tage, 280 Kd, von "),
           qPrintable(imported.err + imported.out));
  // A change of more than 1 % shows that the imported days really enter the fit and are not merely
  // stored.
  QVERIFY2(std::fabs(perMille() / mean - 1.0) > 0.01, qPrintable(QString::number(perMille())));

  // The DWD's daily climate file as it is published: each import says what it brought.
  const Outcome dwd = Run({"--gradtage", QStringLiteral(DWD_FIXTURE)});
  QCOMPARE(dwd.status, 0);
  // The ten days from 1 to 10 April are told as nine with a value and one without, so a gap in the
  // file is counted and not taken as zero.
  QCOMPARE(dwd.out, QStringLiteral("Gradtage eingetragen (Keller): 9 Tage, 75 Kd, 1 Tag ohne Wert, von 2024-04-01 bis "
                                   "2024-04-10\n"));
}

// A reading as the sensor options take it, stored as the height it is.
void BookCliTest::sensorReadings_data()
{
  QTest::addColumn<QStringList>("options");
  // The height expected in the store, measured from the bottom of a tank 200 cm high, whatever
  // side the sensor measures from.
  QTest::addColumn<double>("fillHeight");
  QTest::addColumn<bool>("fromTop");

  QTest::newRow("fill height") << QStringList{"--buch-peilung", "80"} << 80.0 << false;
  // An air gap of 57 cm leaves 200 - 57 = 143 cm of filling.
  QTest::newRow("gap from the top") << QStringList{"--von-oben", "--buch-peilung", "57"} << 143.0 << true;
  // The offset belongs to the distance measured: 57 - 12 = 45 cm of gap, and so 155 cm of filling.
  // Without --von-oben the offset is added instead, as in the next row, where 77 + 3 gives 80 cm.
  QTest::newRow("sensor 12 cm above the top")
      << QStringList{"--von-oben", "--versatz", "12", "--buch-peilung", "57"} << 155.0 << true;
  QTest::newRow("dipstick's zero 3 cm up") << QStringList{"--versatz", "3", "--buch-peilung", "77"} << 80.0 << false;
  QTest::newRow("decimal point") << QStringList{"--punkt", "--buch-peilung", "80.5"} << 80.5 << false;
  QTest::newRow("clamped over full") << QStringList{"--begrenzen", "--buch-peilung", "208"} << 200.0 << false;
  // The -- ends the options, so that -4 is read as the height and not as an option.
  QTest::newRow("clamped below empty") << QStringList{"--begrenzen", "--buch-peilung", "--", "-4"} << 0.0 << false;
  // 9 - 12 gives a gap of -3 cm, which would be a height of 203 cm, so clamping must come after
  // the offset and the turn from gap to height.
  QTest::newRow("clamped from the top") << QStringList{"--von-oben",  "--versatz",      "12",
                                                       "--begrenzen", "--buch-peilung", "9"}
                                        << 200.0 << true;
}

void BookCliTest::sensorReadings()
{
  QFETCH(QStringList, options);
  QFETCH(double, fillHeight);
  QFETCH(bool, fromTop);
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25"}).status, 0);
  const Outcome added = Run(options);
  QVERIFY2(added.status == 0, qPrintable(added.err));
  const QJsonArray entries = Entries();
  QCOMPARE(entries.size(), 1);
  const QJsonObject reading = entries[0].toObject();
  QCOMPARE(reading.value("fuellhoehe_cm").toDouble(), fillHeight);
  QCOMPARE(reading.value("von_oben").toBool(), fromTop);
  // QCOMPARE compares doubles with a small relative tolerance, so the program may calculate the
  // content by another route than SegmentLitres() does.
  QCOMPARE(reading.value("liter").toDouble(), SegmentLitres(fillHeight, 2, 6.25));
}

// A sensor's lines on standard input: the first reading at once, then the
// median of each hour's, and the pending one at the end; a bad line is
// named and skipped, and the exit status says that not all went in.
void BookCliTest::sensorStreamThinned()
{
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25"}).status, 0);
  // 80 goes in at once. The good lines after it in that hour are 79, 90 and 79.5, whose median
  // 79.5 is stored at its own time, 08:30, so the outlier 90 drops out. The reading of 09:05 is
  // alone in its period, and the last one is still pending when the input ends. The lines also mix
  // blank and tab, point-separated and ISO dates, and the last has no line break.
  const Outcome added = Run({"--buch-peilung", "-"}, "2026-12-01T08:00 80\n"
                                                     "2026-12-01T08:10 79\n"
                                                     "2026-12-01T08:20\t90\n"
                                                     "2026-12-01T08:30 79,5\n"
                                                     "2026-12-01T08:40 abc\n"
                                                     "2026-12-01T09:05 78\n"
                                                     "22.12.2026 07:30 70");
  // The status is 1 although four readings were stored: one unusable line is enough. Lines dropped
  // by the thinning do not count as failures, so the message speaks of 1 of 7.
  QCOMPARE(added.status, 1);
  QCOMPARE(added.out.count(QStringLiteral("Peilung eingetragen")), 4);
  QVERIFY2(added.err.contains("pegulon: Zeile 5: Füllhöhe H „abc“: keine gültige Zahl\n") &&
               added.err.endsWith("pegulon: 1 von 7 Zeilen sind nicht eingetragen\n"),
           qPrintable(added.err));
  const QJsonArray entries = Entries();
  QStringList kept;
  for (const QJsonValue& entry : entries)
    kept.append(entry.toObject().value("zeit_utc").toString() + " " +
                QString::number(entry.toObject().value("fuellhoehe_cm").toDouble()));
  QCOMPARE(kept, (QStringList{"2026-12-01T08:00:00Z 80", "2026-12-01T08:30:00Z 79.5", "2026-12-01T09:05:00Z 78",
                              "2026-12-22T07:30:00Z 70"}));
}

// What is refused says why and leaves the Tankbuch as it was; a value that
// is no number does not even make the file.
void BookCliTest::refused_data()
{
  // Whether a tank and one reading are stored first. Rows without them must also leave no file
  // behind.
  QTest::addColumn<bool>("withTank");
  QTest::addColumn<QStringList>("arguments");
  // 2 stands for a call whose options do not fit together or lack an argument, and for every
  // --mqtt row here; 1 stands for a value or a store that the task itself refuses.
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("err");

  QTest::newRow("no tank yet") << false << QStringList{"--buch-peilung", "80"} << 1
                               << "Im Tankbuch ist noch kein Tank angelegt.";
  QTest::newRow("no log yet") << false << QStringList{"--prognose"} << 1 << "gibt es noch nicht";
  // The value is the digit 8 followed by the letter O, which must not be read as 8.
  QTest::newRow("no number") << false << QStringList{"--buch-peilung", "8O"} << 1
                             << "Füllhöhe H „8O“: keine gültige Zahl";
  QTest::newRow("point without --punkt") << false << QStringList{"--buch-lieferung", "3000.5"} << 1
                                         << "(Dezimalkomma verwenden, oder --punkt für den Dezimalpunkt)";
  QTest::newRow("bad time") << false << QStringList{"--buch-peilung", "80", "--zeit", "31.02.2026"} << 1
                            << "--zeit „31.02.2026“: keine gültige Zeit";
  // Two hemispherical ends of a tank 2 m across take up 1 m each, more than its length of 1.5 m.
  QTest::newRow("tank too short") << false << QStringList{"--boden", "halbkugel", "--buch-tank", "K", "2", "1,5"} << 1
                                  << "kürzer als die beiden Böden";
  QTest::newRow("over the diameter") << true << QStringList{"--buch-peilung", "201"} << 1
                                     << "liegt nicht zwischen 0 cm und dem Durchmesser";
  // Clamping has a limit: sensorReadings() sees 208 cm taken as 200 cm in the same tank, whereas
  // 211 cm is too far off to be a sensor's tolerance and is refused.
  QTest::newRow("beyond clamping") << true << QStringList{"--begrenzen", "--buch-peilung", "211"} << 1
                                   << "liegt nicht zwischen 0 cm und dem Durchmesser";
  QTest::newRow("in the future") << true << QStringList{"--buch-peilung", "80", "--zeit", "2099-01-01T00:00Z"} << 1
                                 << "Zukunft";
  QTest::newRow("unknown tank") << true << QStringList{"--tank", "Zisterne", "--buch"} << 1 << "Zisterne";
  QTest::newRow("no delivery") << true << QStringList{"--buch-lieferung", "0"} << 1
                               << "Menge LITER „0“: der Wert muss größer als 0 sein";
  QTest::newRow("missing height") << false << QStringList{"--buch-peilung"} << 2 << "--buch-peilung braucht";
  QTest::newRow("reserve for a reading") << false << QStringList{"--buch-peilung", "80", "--reserve", "900"} << 2
                                         << "--reserve gilt nur mit --buch-tank";
  QTest::newRow("JSON and CSV") << false << QStringList{"--buch", "--json", "--csv"} << 2
                                << "--json und --csv schließen einander aus";
  QTest::newRow("two tasks") << false << QStringList{"--buch", "--prognose"} << 2 << "nur eine der Optionen";
  QTest::newRow("bridge without a topic")
      << false << QStringList{"--mqtt", "127.0.0.1"} << 2 << "--mqtt braucht --thema, das Topic des Sensors";
  QTest::newRow("bridge, unknown unit") << false
                                        << QStringList{"--mqtt", "127.0.0.1", "--thema", "t", "--einheit", "km"} << 2
                                        << "--einheit „km“: möglich sind mm, cm und m";
  QTest::newRow("bridge, port 0") << false << QStringList{"--mqtt", "127.0.0.1:0", "--thema", "t"} << 2
                                  << "--mqtt „127.0.0.1:0“: erwartet HOST oder HOST:PORT";
  QTest::newRow("bridge, a wildcard topic")
      << false << QStringList{"--mqtt", "127.0.0.1", "--thema", "tank/#"} << 2 << "ohne + und #";
  QTest::newRow("bridge, MQTT 4") << false << QStringList{"--mqtt", "127.0.0.1", "--thema", "t", "--mqtt-version", "4"}
                                  << 2 << "--mqtt-version „4“: möglich sind 3.1.1 und 5";
  QTest::newRow("stream, period no number") << false << QStringList{"--buch-peilung", "-", "--buch-alle", "1h"} << 1
                                            << "--buch-alle „1h“: eine ganze Zahl von Minuten";
  QTest::newRow("stream, period 0") << false << QStringList{"--buch-peilung", "-", "--buch-alle", "0"} << 1
                                    << "--buch-alle 0 trägt nichts ein";
  QTest::newRow("period for one reading") << false << QStringList{"--buch-peilung", "80", "--buch-alle", "5"} << 2
                                          << "--buch-alle gilt nur mit --buch-peilung -";
  QTest::newRow("stream with one time") << false << QStringList{"--buch-peilung", "-", "--zeit", "2026-12-01T08:00"}
                                        << 2 << "jede Zeile trägt ihre eigene Zeit";
  QTest::newRow("21 linked tanks") << false << QStringList{"--anzahl", "21", "--buch-tank", "K", "2", "3"} << 1
                                   << "--anzahl „21“: eine ganze Zahl von 1 bis 20 erwartet";
  QTest::newRow("chart missing") << false << QStringList{"--buch-tank", "K", "--tabelle", "fehlt.csv"} << 1
                                 << "--tabelle „fehlt.csv“: die Datei lässt sich nicht lesen";
  QTest::newRow("chart and D") << false << QStringList{"--buch-tank", "K", "--tabelle", "x.csv", "2", "3"} << 2
                               << "überzähliges Argument „2“";
  QTest::newRow("chart for a reading") << false << QStringList{"--buch-peilung", "80", "--tabelle", "x.csv"} << 2
                                       << "--tabelle gilt nur mit --liter, --hoehe, --peiltabelle oder --buch-tank";
  // A sphere is given by its diameter alone, so the second number is one too many.
  QTest::newRow("sphere with a length") << false << QStringList{"--form", "kugel", "--buch-tank", "K", "2", "3"} << 2
                                        << "überzähliges Argument „3“";
}

void BookCliTest::refused()
{
  QFETCH(bool, withTank);
  QFETCH(QStringList, arguments);
  QFETCH(int, status);
  QFETCH(QString, err);
  QByteArray before;
  // The listing before the refused call is the measure for the one after it. The reading has a
  // fixed time, so the comparison does not depend on the clock.
  if (withTank) {
    QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25"}).status, 0);
    QCOMPARE(Run({"--buch-peilung", "80", "--zeit", "2026-12-01"}).status, 0);
    before = Run({"--buch", "--csv"}).out.toUtf8();
  }
  // Standard output must stay empty unless the row has --json. There it holds an object whose
  // error text equals the first line of standard error without its first nine characters, the
  // length of "pegulon: ".
  const Outcome outcome = Run(arguments);
  QCOMPARE(outcome.status, status);
  // A script that asked for JSON reads the same message as JSON.
  if (arguments.contains(QStringLiteral("--json")))
    QCOMPARE(QJsonDocument::fromJson(outcome.out.toUtf8()).object().value("fehler").toString(),
             outcome.err.section(QLatin1Char('\n'), 0, 0).mid(9));
  else
    QVERIFY(outcome.out.isEmpty());
  QVERIFY2(outcome.err.startsWith("pegulon: ") && outcome.err.contains(err), qPrintable(outcome.err));
  // With a tank the log must list the same as before. Without one no file may exist, except in the
  // row that looks for a tank and so had to open the store.
  if (withTank)
    QCOMPARE(Run({"--buch", "--csv"}).out.toUtf8(), before);
  else if (QTest::currentDataTag() != QByteArray("no tank yet")) // that one found an empty store
    QVERIFY2(!QFile::exists(Book()), "a refused value made a Tankbuch file");
}

// Two linked plastic tanks of the maker's chart: the rows go into the
// Tankbuch, which needs the file no more, and a reading holds twice the
// chart's litres at its height, at the chart's percent.
void BookCliTest::batteryOfChartTanks()
{
  const QString chart = data_->filePath(QStringLiteral("batterie.csv"));
  QFile file(chart);
  QVERIFY(file.open(QIODevice::WriteOnly));
  // The heading is written as UTF-8 bytes. Each row below it pairs a height in cm with the litres
  // of a single tank.
  file.write("H\xc3\xb6he;Liter\n0;0\n50;400\n100;900\n150;1450\n");
  file.close();
  // 75 cm lies halfway between the rows 50;400 and 100;900, so the content is 650 l, and 650 of
  // 1450 l is 44.83 %.
  const Outcome one = Run({"--tabelle", chart, "--liter", "75"});
  QCOMPARE(one.out, QStringLiteral("650\t44,8275862068966\n"));
  // Two tanks double the litres at each height but not the percent: full is 2 × 1450 = 2900 l, and
  // 75 cm holds 1300 l, still 44.8 %.
  const Outcome made = Run({"--buch-tank", "Batterie", "--tabelle", chart, "--anzahl", "2"});
  QCOMPARE(made.status, 0);
  QVERIFY2(made.out.contains(QStringLiteral("2 verbundene Tanks, voll 2900 l")), qPrintable(made.out));
  // With the chart deleted, the reading below can be calculated only from rows kept in the store.
  QVERIFY(QFile::remove(chart));
  const Outcome added = Run({"--tank", "Batterie", "--buch-peilung", "75", "--zeit", "2026-12-01"});
  QCOMPARE(added.status, 0);
  QVERIFY2(added.out.contains(QStringLiteral("1300,0 l (44,8 %)")), qPrintable(added.out));
  const QJsonArray entries = Entries();
  QCOMPARE(entries.size(), 1);
  QCOMPARE(entries[0].toObject().value("liter").toDouble(), 2 * 650.0);
  QCOMPARE(entries[0].toObject().value("prozent").toDouble(), 650.0 / 1450.0 * 100.0);
  const QJsonObject tank =
      QJsonDocument::fromJson(Run({"--buch", "--json"}).out.toUtf8()).object().value("tank").toObject();
  QCOMPARE(tank.value("anzahl").toInt(), 2);
  // The path stays as a note of where the rows came from, although the file is gone by now. A tank
  // by chart has no diameter, so d_m must be null and not 0.
  QCOMPARE(tank.value("tabelle").toString(), chart);
  QVERIFY(tank.value("d_m").isNull());
}

// --csv with a file name writes the log there, from --buch-datei's store.
void BookCliTest::logAsCsvFile()
{
  const QString store = data_->filePath(QStringLiteral("anderswo/tank.sqlite"));
  const QString csv = data_->filePath(QStringLiteral("tankbuch.csv"));
  // The program does not make the folder of a store named by --buch-datei, so it has to be there
  // first.
  QVERIFY(QDir(data_->path()).mkdir(QStringLiteral("anderswo")));
  QCOMPARE(Run({"--buch-datei", store, "--buch-tank", "Zisterne", "1,5", "4"}).status, 0);
  // A price of 0 is a price and must be told apart from none: the line of the delivery has to show
  // 2000;0 and not an empty field.
  QCOMPARE(Run({"--buch-datei", store, "--buch-lieferung", "2000", "--preis", "0", "--zeit", "2026-11-30"}).status, 0);
  const Outcome reading =
      Run({"--buch-datei", store, "--tank", "Zisterne", "--buch-peilung", "120", "--notiz", "nach Regen"});
  QCOMPARE(reading.status, 0);
  QVERIFY2(reading.out.contains(QStringLiteral("Füllhöhe 120 cm")), qPrintable(reading.out));
  const Outcome written = Run({"--buch-datei", store, "--buch", "--csv", csv});
  QVERIFY2(written.status == 0 && written.out.isEmpty(), qPrintable(written.err));
  // Three lines remain: the heading, the delivery and the reading.
  const QStringList lines = QString::fromUtf8(FileBytes(csv)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QCOMPARE(lines.size(), 3);
  QVERIFY2(lines[1].startsWith(QStringLiteral("Lieferung;2026-11-30T00:00:00+00:00;;;2000;0;")), qPrintable(lines[1]));
  // The reading was entered without --zeit, so its time is that of the run and only the fields
  // around it are compared.
  QVERIFY2(lines[2].startsWith(QStringLiteral("Peilung;")) && lines[2].contains(QStringLiteral(";120;;;;nach Regen;")),
           qPrintable(lines[2]));
  QVERIFY(!QFile::exists(Book())); // the default store was never made
}

// Two cron jobs at once, each adding 1 000 readings through the program:
// every one of them is stored.
void BookCliTest::twoWritersLoseNothing()
{
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25"}).status, 0);
  // bash receives the program as $0 and the day as $1. The times go minute by minute from 00:00 to
  // 16:39, where i is 999, so each writer has 1000 different ones. The heights run from 20 to 169
  // cm and fit the tank of 200 cm. The first failure ends the writer with status 1.
  const QString script = QStringLiteral(
      "for ((i = 0; i < 1000; i++)); do\n"
      "  printf -v t '2026-11-%02dT%02d:%02dZ' \"$1\" $((i / 60)) $((i % 60))\n"
      "  \"$0\" --buch-peilung $((20 + i % 150)) --zeit \"$t\" >/dev/null || { echo \"reading $i failed\" >&2; exit 1; "
      "}\n"
      "done\n");
  QProcess writers[2];
  // Both are started before either is waited for; otherwise they would run one after the other and
  // never meet at the store.
  for (int day = 1; day <= 2; ++day) {
    QProcess& writer = writers[day - 1];
    writer.setProcessEnvironment(Environment());
    writer.start(QStringLiteral("bash"), {"-c", script, QStringLiteral(PEGULON_PROGRAM), QString::number(day)});
  }
  for (QProcess& writer : writers) {
    // Each reading is a process of its own, so a writer gets ten minutes.
    QVERIFY(writer.waitForFinished(600000));
    QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0,
             writer.readAllStandardError().constData());
    QVERIFY2(writer.readAllStandardError().isEmpty(), "a writer wrote a message");
  }
  const QJsonArray entries = Entries();
  QCOMPARE(entries.size(), 2000);
  // The total alone could hide one entry stored twice and another lost. 2000 different times, 1000
  // of them on the first day, show that each writer's readings arrived once.
  QSet<QString> times;
  int firstDay = 0;
  for (const QJsonValue& entry : entries) {
    const QString time = entry.toObject().value("zeit_utc").toString();
    times.insert(time);
    firstDay += time.startsWith(QStringLiteral("2026-11-01T")) ? 1 : 0;
  }
  QCOMPARE(times.size(), 2000);
  QCOMPARE(firstDay, 1000);
}

// A store that cannot take the reading: exit 1, a German reason, no output,
// and the log as it was.
void BookCliTest::storeCannotBeWritten_data()
{
  QTest::addColumn<QString>("fault");
  QTest::addColumn<QString>("err");

  QTest::newRow("read-only file system") << "read-only"
                                         << "lässt sich nicht schreiben: das Dateisystem ist nur lesbar";
  QTest::newRow("full disk") << "full"
                             << "kein Platz mehr auf dem Gerät";
  QTest::newRow("a file where its folder should be") << "folder"
                                                     << "Ordner";
}

void BookCliTest::storeCannotBeWritten()
{
  QFETCH(QString, fault);
  QFETCH(QString, err);
  const QString folder = data_->filePath(QStringLiteral("platte"));
  QVERIFY(QDir().mkpath(folder));
  std::optional<pegulon::test::SmallTmpfs> disk;
  // The row "folder" needs no file system of its own and so runs even where mounting is not
  // possible; the other two are skipped there. The small size lets the disk be filled quickly.
  if (fault != "folder") {
    disk.emplace(folder, 1024);
    if (!disk->Mounted())
      QSKIP(qPrintable(disk->Why()));
  }
  const QString store = folder + "/tankbuch.sqlite";
  const QStringList inStore = {"--buch-datei", store};
  // The tank and the reading go in while the store can still be written; the fault comes only
  // after the listing has been taken.
  QCOMPARE(Run(inStore + QStringList{"--buch-tank", "Keller", "2", "6,25"}).status, 0);
  QCOMPARE(Run(inStore + QStringList{"--buch-peilung", "80", "--zeit", "2026-12-01"}).status, 0);
  const QString before = Run(inStore + QStringList{"--buch", "--csv"}).out;
  // Makes sure that the listing holds the reading, for two empty outputs would also be equal at
  // the end.
  QVERIFY(before.contains(QStringLiteral("Peilung;")));

  QStringList target = inStore;
  if (fault == "read-only") {
    QVERIFY(disk->MakeReadOnly());
  } else if (fault == "full") {
    QVERIFY(pegulon::test::FillUp(folder + "/filler", 0));
  } else {
    QFile blocker(folder + "/datei");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    // The path leads through a plain file, so its folder can neither exist nor be made. The store
    // filled above stays where it is and is read again at the end.
    target = QStringList{"--buch-datei", folder + "/datei/tankbuch.sqlite"};
  }
  // One call for each kind of entry the program writes: a reading, a delivery and a change of the
  // tank.
  for (const QStringList& change : {QStringList{"--buch-peilung", "74"}, QStringList{"--buch-lieferung", "3000"},
                                    QStringList{"--buch-tank", "Keller", "2", "7"}}) {
    const Outcome refused = Run(target + change);
    QCOMPARE(refused.status, 1);
    QVERIFY(refused.out.isEmpty());
    QVERIFY2(refused.err.startsWith("pegulon: ") && refused.err.contains(err), qPrintable(refused.err));
  }
  if (fault == "full")
    QFile::remove(folder + "/filler");
  // Reads the first store and not target, which in the row "folder" names a path that cannot hold
  // one.
  QCOMPARE(Run(inStore + QStringList{"--buch", "--csv"}).out, before);
}

// A log ten times as long costs time, not memory: the listings are written
// as they are read, and the forecast fits the last 365 days only.
void BookCliTest::listingMemoryStaysFlat_data()
{
  QTest::addColumn<QStringList>("arguments");
  QTest::newRow("--buch") << QStringList{"--buch"};
  QTest::newRow("--buch --csv") << QStringList{"--buch", "--csv"};
  // listing.csv is a mark that the test replaces with a path in the temporary folder, since rows
  // are set up before that folder is known.
  QTest::newRow("--buch --csv DATEI") << QStringList{"--buch", "--csv", "listing.csv"};
  QTest::newRow("--buch --json") << QStringList{"--buch", "--json"};
  QTest::newRow("--prognose") << QStringList{"--prognose"};
}

void BookCliTest::listingMemoryStaysFlat()
{
#ifdef __SANITIZE_ADDRESS__
  QSKIP("AddressSanitizer holds freed memory back, so the peak says nothing of the program's own");
#endif
  QFETCH(QStringList, arguments);
  long peak[2] = {};
  // The forecast and the listings meet one year and about eleven years of hourly readings.
  const int counts[2] = {10000, 100000};
  for (int i = 0; i < 2; ++i) {
    const QString book = data_->filePath(QStringLiteral("book-%1.sqlite").arg(counts[i]));
    if (!QFile::exists(book))
      QCOMPARE(QProcess::execute(QStringLiteral(PEGULON_BIG_BOOK), {book, QString::number(counts[i])}), 0);
    QStringList call = {"--buch-datei", book};
    for (const QString& argument : arguments)
      call << (argument == "listing.csv" ? data_->filePath(argument) : argument);
    peak[i] = PeakKibibytes(call);
    // A call that fails gives -1, which would otherwise make the difference below meaningless.
    QVERIFY2(peak[i] > 0, qPrintable(call.join(' ')));
  }
  // The second run writes over the file of the first, so the count belongs to the log of 100 000.
  // It shows that the output was really written and that the memory was not saved by leaving lines
  // out.
  if (arguments.contains("listing.csv"))
    QVERIFY(FileBytes(data_->filePath("listing.csv")).count('\n') > 100000);
  // 8 MiB spread over the 90 000 additional readings is about 93 bytes each, so a listing that
  // gathered its lines before writing them would soon go beyond it. A smaller second peak passes
  // too.
  QVERIFY2(peak[1] - peak[0] < 8 * 1024,
           qPrintable(QStringLiteral("%1 KiB for 10 000 readings, %2 KiB for 100 000").arg(peak[0]).arg(peak[1])));
}

// Provides a main with a QCoreApplication only, so the tests need no display.
QTEST_GUILESS_MAIN(BookCliTest)
#include "book_cli_test.moc"
