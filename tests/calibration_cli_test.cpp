// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration from deliveries as a script meets it: the real program on
// a real Tankbuch in a temporary folder, fed the readings and deliveries of
// a tank whose true diameter is not the one entered.

#include "delivery_history.h"
#include "program_environment.h"
#include "tankbuch/time_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace pegulon;

namespace {

// The status stays -1 unless the program ended by itself, so a crash or a timeout matches none of
// the exit codes the tests expect (0, 1 and 2).
struct Outcome {
  int status = -1;
  QString out;
  QString err;
};

// One decimal and a decimal comma, as a user would type a height: 91.84 becomes "91,8". The
// program therefore gets heights rounded to the millimetre, while the tests keep the unrounded
// ones to compute the true litres.
QString Number(double value) { return QString::number(value, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')); }

} // namespace

// Each test enters a tank and its history through the command line and then reads the results back
// the same way. Nothing is taken from the library behind the program's back, so texts, JSON and
// exit codes are what is tested.
class CalibrationCliTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void listedAppliedAndTakenBack_data();
  void listedAppliedAndTakenBack();
  void tooFewDeliveries();
  void wrongCommandLines_data();
  void wrongCommandLines();

private:
  // Takes the list by value because it appends the path of the test's own Tankbuch to it.
  Outcome Run(QStringList arguments);
  // Enters the log's readings and deliveries in time order; the outputs of
  // the readings, one for each.
  QStringList Enter(const TankLog& log);
  // The litres of the readings as the log's JSON lists them, without the deliveries; callers
  // compare them index by index with the readings entered.
  std::vector<double> ReadingLitres();

  // Replaced before every test run; giving up the old folder deletes it together with its
  // Tankbuch.
  std::unique_ptr<QTemporaryDir> data_;
};

// Qt Test calls this before each test function and again before each data row, so the second row
// of listedAppliedAndTakenBack starts with an empty folder and not with the calibrated tank of the
// first.
void CalibrationCliTest::init()
{
  data_ = std::make_unique<QTemporaryDir>();
  QVERIFY(data_->isValid());
}

Outcome CalibrationCliTest::Run(QStringList arguments)
{
  // Every call names the same file, which is how the tank entered by one run is found by the next.
  arguments << QStringLiteral("--buch-datei") << data_->filePath(QStringLiteral("tankbuch.sqlite"));
  QProcess process;
  process.setProcessEnvironment(test::ProgramEnvironment(*data_, QStringLiteral("UTC")));
  process.start(QStringLiteral(PEGULON_PROGRAM), arguments);
  // A program that does not start, runs longer than 60 s or crashes gives the default Outcome with
  // status -1.
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
    return {};
  // The output is decoded as UTF-8; the tests look for umlauts, ± and narrow no-break spaces in
  // it.
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

QStringList CalibrationCliTest::Enter(const TankLog& log)
{
  QStringList replies;
  // Runs on across the readings, so that each delivery is entered once. Deliveries later than the
  // last reading are not entered at all.
  std::size_t d = 0;
  for (const ReadingEntry& entry : log.readings) {
    // A delivery at the very time of a reading goes in first, so that the reading's reply can
    // already tell how well it matched.
    for (; d < log.deliveries.size() && log.deliveries[d].delivery.timeUtc <= entry.reading.timeUtc; ++d) {
      const DeliveryInput& delivery = log.deliveries[d].delivery;
      const Outcome added = Run({"--buch-lieferung", QString::number(delivery.litres), "--zeit",
                                 QString::fromStdString(UtcIsoText(delivery.timeUtc)), "--trotzdem"});
      // QVERIFY and QCOMPARE leave a function with a plain return, which one returning a list
      // cannot have. A refused entry is therefore only logged here, and the checks of the caller
      // have to notice it.
      if (added.status != 0)
        qWarning("--buch-lieferung: %s", qPrintable(added.err));
    }
    QStringList arguments = {"--buch-peilung", Number(entry.reading.heightCm), "--zeit",
                             QString::fromStdString(UtcIsoText(entry.reading.timeUtc))};
    if (entry.reading.fromTop)
      arguments << QStringLiteral("--von-oben");
    const Outcome added = Run(arguments);
    if (added.status != 0)
      qWarning("--buch-peilung: %s", qPrintable(added.err));
    // Added even if the entry failed, so that there is one reply for each reading.
    replies << added.out;
  }
  return replies;
}

std::vector<double> CalibrationCliTest::ReadingLitres()
{
  const Outcome log = Run({"--buch", "--json"});
  std::vector<double> litres;
  const QJsonArray entries =
      QJsonDocument::fromJson(log.out.toUtf8()).object().value(QStringLiteral("eintraege")).toArray();
  // The log mixes readings and deliveries; only entries of the kind "peilung" count. A reading
  // without a number for its litres would come out as 0.
  for (const QJsonValue& entry : entries)
    if (entry[QStringLiteral("art")].toString() == QStringLiteral("peilung"))
      litres.push_back(entry[QStringLiteral("liter")].toDouble());
  return litres;
}

void CalibrationCliTest::listedAppliedAndTakenBack_data()
{
  // With "from the top" the height is the distance down from the top of the true tank. The program
  // turns it into a fill height with the diameter entered, so the wrong diameter counts twice.
  QTest::addColumn<bool>("fromTop");
  QTest::newRow("fill heights") << false;
  QTest::newRow("from the top") << true;
}

// The tank is entered as 2 m × 6,25 m but is 2,04 m across: full, it holds
// 4 % more, between the heights of five deliveries about 2 %; the fit
// corrects it.
void CalibrationCliTest::listedAppliedAndTakenBack()
{
  QFETCH(bool, fromTop);
  const TankShape truth{.diameter = 2.04, .length = 6.25};
  const test::TrueTank real = test::TrueShape(truth);
  const test::HistoryPlan plan{.truth = real,
                               .deliveries = {{0.15, 0.45}, {0.40, 0.85}, {0.30, 0.60}, {0.55, 0.95}, {0.20, 0.70}},
                               .usePerDay = real.Full() / 400.0,
                               .fromTop = fromTop,
                               .readingEverySeconds = 30 * 86400};
  // An empty record will do, as only the times, heights and litres of the log are used here; the
  // tank itself is entered by the command below, with the wrong diameter.
  const TankLog log = test::MakeHistory(TankRecord{}, plan, NowUtc());
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25", "--nutzung", "gleichmaessig"}).status, 0);
  const QStringList replies = Enter(log);

  // The reading after each delivery says how well it matched; the one before it says nothing of it.
  const QRegularExpression matched(QStringLiteral("\nLieferung vom \\d\\d\\.\\d\\d\\.: [\\d\\x{202F}]+ l geliefert, "
                                                  "gemessen [\\d\\x{202F}]+ l \\(-\\d,\\d %\\)\n"));
  int told = 0;
  for (const QString& reply : replies)
    told += reply.contains(matched) ? 1 : 0;
  // Exactly five: every delivery is told of once, and all other readings stay silent about it.
  QCOMPARE(told, 5);

  const Outcome listed = Run({"--buch-kalibrierung"});
  QCOMPARE(listed.status, 0);
  QVERIFY2(listed.out.contains(QStringLiteral("Der Tank fasst vermutlich etwa 2 % mehr, als seine Maße sagen.")),
           qPrintable(listed.out));
  // One line for each delivery, from its date to its deviation. QString::count also finds
  // overlapping matches, so neighbouring lines can share the newline between them.
  QCOMPARE(listed.out.count(QRegularExpression(QStringLiteral("\n\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d .* %\n"))), 5);
  QVERIFY(listed.out.contains(QStringLiteral("Abweichung (quadratisches Mittel): ")));
  QVERIFY(listed.out.contains(
      QRegularExpression(QStringLiteral("\nAngepasst aus 5 Lieferungen: D = 2,0[34]\\d m ± \\d+ mm, L = "))));

  const Outcome json = Run({"--buch-kalibrierung", "--json", "--tank", "Keller"});
  QCOMPARE(json.status, 0);
  const QJsonObject report = QJsonDocument::fromJson(json.out.toUtf8()).object();
  const QJsonArray deliveries = report[QStringLiteral("lieferungen")].toArray();
  QCOMPARE(deliveries.size(), 5);
  for (const QJsonValue& delivery : deliveries) {
    const double delivered = delivery[QStringLiteral("geliefert_l")].toDouble();
    const double measured = delivery[QStringLiteral("gemessen_l")].toDouble();
    QVERIFY(delivery[QStringLiteral("zeit")].toString().endsWith(QLatin1Char('Z')));
    // QCOMPARE allows doubles only a tiny relative difference, so the JSON must carry unrounded
    // values. With 5000 l delivered and 4900 l measured the deviation is -2 %.
    QCOMPARE(delivery[QStringLiteral("abweichung_prozent")].toDouble(), (measured - delivered) / delivered * 100.0);
    QVERIFY(measured < delivered);
  }
  const double before = report[QStringLiteral("vorher_rms_prozent")].toDouble();
  QVERIFY(before > 1.5 && before < 4.0);
  QVERIFY(report[QStringLiteral("nachher_rms_prozent")].toDouble() < 0.5);
  QVERIFY(report[QStringLiteral("angeboten")].toBool());
  const QJsonObject tank = report[QStringLiteral("tank")].toObject();
  QVERIFY(std::fabs(tank[QStringLiteral("d_m")].toDouble() - 2.04) < 0.01);
  QVERIFY(tank[QStringLiteral("l_m")].isDouble());
  // A tank described by its measures gets new measures and no chart.
  QVERIFY(!tank.contains(QStringLiteral("tabelle")));

  // Applied: every reading is computed anew and holds the true litres.
  const std::vector<double> entered = ReadingLitres();
  QCOMPARE(entered.size(), log.readings.size());
  const Outcome applied = Run({"--buch-kalibrierung", "--uebernehmen"});
  QCOMPARE(applied.status, 0);
  QVERIFY2(applied.out.startsWith(QStringLiteral("Kalibrierung übernommen (Keller): D = 2,0")),
           qPrintable(applied.out));
  QVERIFY(applied.out.contains(QStringLiteral("; vorher D = 2 m, L = 6,25 m, Flache Böden.\nDie letzte Peilung (")));
  const std::vector<double> calibrated = ReadingLitres();
  QCOMPARE(calibrated.size(), entered.size());
  for (std::size_t i = 0; i < calibrated.size(); ++i) {
    // From the top, the true fill height is the true tank's height less the distance read: 100 cm
    // down in a tank of 204 cm is 104 cm of oil, where the tank as entered, 200 cm high, would
    // give 100 cm.
    const double height = fromTop ? real.heightCm - log.readings[i].reading.heightCm : log.readings[i].reading.heightCm;
    const double right = real.litres(height);
    // A reading from the top also moves with the fitted height: 2 mm less
    // of D is half a percent of the litres of a low fill.
    QVERIFY2(std::fabs(calibrated[i] - right) / right < (fromTop ? 0.01 : 0.005),
             qPrintable(QStringLiteral("reading %1: %2 l, truly %3 l").arg(i).arg(calibrated[i]).arg(right)));
    // Before the calibration every single reading was more than 1 % off, so the limits above
    // cannot be met by litres left as they were.
    QVERIFY(std::fabs(entered[i] - right) / right > 0.01);
  }
  // Calibrated, nothing more is offered, and nothing changes.
  const Outcome again = Run({"--buch-kalibrierung", "--uebernehmen"});
  QCOMPARE(again.status, 1);
  QVERIFY(again.err.contains(QStringLiteral("Nichts übernommen")));
  // Vectors are compared with ==, without the tolerance QCOMPARE has for single doubles: not one
  // digit may move.
  QCOMPARE(ReadingLitres(), calibrated);

  // Taken back: the litres entered, to the last digit.
  const Outcome back = Run({"--buch-kalibrierung", "--zuruecknehmen"});
  QCOMPARE(back.status, 0);
  QVERIFY2(back.out.startsWith(QStringLiteral("Kalibrierung zurückgenommen (Keller): wieder D = 2 m, L = 6,25 m")),
           qPrintable(back.out));
  QCOMPARE(ReadingLitres(), entered);
  // There was one calibration to take back; a second try is refused with status 1 and leaves the
  // litres alone.
  const Outcome none = Run({"--buch-kalibrierung", "--zuruecknehmen"});
  QCOMPARE(none.status, 1);
  QVERIFY(none.err.contains(QStringLiteral("keine Kalibrierung")));
  QCOMPARE(ReadingLitres(), entered);
}

// Two deliveries are one short of the three a fit needs. Listing them still succeeds with status 0
// and gives the reason, whereas applying fails with status 1.
void CalibrationCliTest::tooFewDeliveries()
{
  const test::TrueTank real = test::TrueShape(TankShape{.diameter = 2.04, .length = 6.25});
  const test::HistoryPlan plan{.truth = real,
                               .deliveries = {{0.15, 0.45}, {0.40, 0.85}},
                               .usePerDay = real.Full() / 400.0,
                               .readingEverySeconds = 30 * 86400};
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25", "--nutzung", "gleichmaessig"}).status, 0);
  Enter(test::MakeHistory(TankRecord{}, plan, NowUtc()));
  const Outcome listed = Run({"--buch-kalibrierung"});
  QCOMPARE(listed.status, 0);
  QVERIFY(
      listed.out.contains(QStringLiteral("Keine Anpassung: Für eine Anpassung braucht es mindestens 3 Lieferungen")));
  const Outcome json = Run({"--buch-kalibrierung", "--json"});
  // The default is true, so a report that is missing, unreadable or without this field fails the
  // comparison too.
  QCOMPARE(QJsonDocument::fromJson(json.out.toUtf8())[QStringLiteral("angeboten")].toBool(true), false);
  const std::vector<double> before = ReadingLitres();
  const Outcome applied = Run({"--buch-kalibrierung", "--uebernehmen"});
  QCOMPARE(applied.status, 1);
  QVERIFY(applied.out.isEmpty());
  QCOMPARE(ReadingLitres(), before);
}

// Command lines that are refused for their form; no tank is entered for them.
void CalibrationCliTest::wrongCommandLines_data()
{
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("message");
  QTest::newRow("apply without the task")
      << QStringList{"--buch", "--uebernehmen"} << QStringLiteral("--uebernehmen gilt nur mit --buch-kalibrierung");
  QTest::newRow("apply and take back") << QStringList{"--buch-kalibrierung", "--uebernehmen", "--zuruecknehmen"}
                                       << QStringLiteral("--uebernehmen und --zuruecknehmen schließen einander aus");
  QTest::newRow("a value") << QStringList{"--buch-kalibrierung", "3"}
                           << QStringLiteral("--buch-kalibrierung braucht keine Werte");
}

void CalibrationCliTest::wrongCommandLines()
{
  QFETCH(QStringList, arguments);
  QFETCH(QString, message);
  const Outcome run = Run(arguments);
  // Status 2 is a wrong command line, to be told apart from 1, a correct one that could not be
  // carried out.
  QCOMPARE(run.status, 2);
  QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(CalibrationCliTest)
#include "calibration_cli_test.moc"
