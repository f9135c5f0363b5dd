// SPDX-License-Identifier: GPL-3.0-or-later
// The Tankbuch as a sensor's cron job and a script meet it: the real program
// writing into and reading from a real SQLite file in a temporary folder.
#include "file_faults.h"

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

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

namespace {

struct Outcome {
  int status = -1;
  QString out;
  QString err;
};

// The content of a horizontal cylinder with flat ends from the segment of
// the circle: L (R² acos((R - h) / R) - (R - h) √(2Rh - h²)), in litres.
double SegmentLitres(double hCm, double diameterM, double lengthM)
{
  const double r = diameterM / 2.0;
  const double h = hCm / 100.0;
  return lengthM * (r * r * std::acos((r - h) / r) - (r - h) * std::sqrt(2.0 * r * h - h * h)) * 1000.0;
}

QByteArray FileBytes(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

class BookCliTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void forecastOfThreeReadings();
  void sensorReadings_data();
  void sensorReadings();
  void refused_data();
  void refused();
  void logAsCsvFile();
  void twoWritersLoseNothing();
  void storeCannotBeWritten_data();
  void storeCannotBeWritten();

private:
  QProcessEnvironment Environment() const;
  Outcome Run(const QStringList& arguments);
  QJsonArray Entries();
  QString Book() const { return data_->filePath(QStringLiteral("pegulon/tankbuch.sqlite")); }

  std::unique_ptr<QTemporaryDir> data_;
};

// Every test starts without a Tankbuch, in a data folder of its own.
void BookCliTest::init()
{
  data_ = std::make_unique<QTemporaryDir>();
  QVERIFY(data_->isValid());
}

QProcessEnvironment BookCliTest::Environment() const
{
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), data_->path());
  environment.insert(QStringLiteral("XDG_DATA_HOME"), data_->path());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), data_->filePath(QStringLiteral("config")));
  environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
  environment.remove(QStringLiteral("DISPLAY"));
  return environment;
}

Outcome BookCliTest::Run(const QStringList& arguments)
{
  QProcess process;
  process.setProcessEnvironment(Environment());
  process.start(QStringLiteral(PEGULON_PROGRAM), arguments);
  process.closeWriteChannel();
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
    return {};
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

QJsonArray BookCliTest::Entries()
{
  const Outcome log = Run({"--buch", "--json"});
  if (log.status != 0)
    qWarning("--buch --json: %s", qPrintable(log.err));
  return QJsonDocument::fromJson(log.out.toUtf8()).object().value(QStringLiteral("eintraege")).toArray();
}

// 80, 74 and 69 cm ten days apart in a 2 m × 6,25 m tank: the straight line
// through three readings at equal steps falls by (V₁ − V₃) / 20 days and
// passes through their mean on the middle day; it meets the reserve of 10 %
// of the full tank (π R² L) that many litres later.
void BookCliTest::forecastOfThreeReadings()
{
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25"}).status, 0);
  const QStringList times = {"2026-12-01T00:00Z", "2026-12-11T00:00Z", "2026-12-21T00:00Z"};
  const QStringList heights = {"80", "74", "69"};
  for (int i = 0; i < 3; ++i) {
    const Outcome added = Run({"--buch-peilung", heights[i], "--zeit", times[i]});
    QCOMPARE(added.status, 0);
    QVERIFY2(added.err.isEmpty(), qPrintable(added.err));
  }

  const double v1 = SegmentLitres(80, 2, 6.25);
  const double v2 = SegmentLitres(74, 2, 6.25);
  const double v3 = SegmentLitres(69, 2, 6.25);
  const double perDay = (v1 - v3) / 20.0;
  const double reserve = 0.1 * std::numbers::pi * 1.0 * 6.25 * 1000.0;
  const double daysAfterMiddle = ((v1 + v2 + v3) / 3.0 - reserve) / perDay;
  const QDateTime middle(QDate(2026, 12, 11), QTime(0, 0), Qt::UTC);
  const QDateTime reserveTime = middle.addMSecs(qint64(std::llround(daysAfterMiddle * 86400.0 * 1000.0)));
  QCOMPARE(std::lround(perDay), 66L); // the litres a day a person is told

  const Outcome json = Run({"--prognose", "--json"});
  QCOMPARE(json.status, 0);
  const QJsonObject forecast = QJsonDocument::fromJson(json.out.toUtf8()).object();
  QCOMPARE(forecast.value("peilungen").toInt(), 3);
  QVERIFY2(std::fabs(forecast.value("liter_pro_tag").toDouble() - perDay) < 1e-9 * perDay, qPrintable(json.out));
  QVERIFY(std::fabs(forecast.value("reserve_l").toDouble() - reserve) < 1e-9);
  const QDateTime printed = QDateTime::fromString(forecast.value("zeit_utc").toString(), Qt::ISODate);
  QVERIFY2(std::abs(printed.secsTo(reserveTime)) <= 1, qPrintable(json.out));
  QCOMPARE(forecast.value("datum").toString(), reserveTime.date().toString(Qt::ISODate));

  const Outcome text = Run({"--prognose"});
  QCOMPARE(text.status, 0);
  const QString date = QLocale(QLocale::German).toString(reserveTime.date(), QStringLiteral("d. MMMM yyyy"));
  QVERIFY2(text.out.startsWith("Der Vorrat reicht bis etwa " + date), qPrintable(text.out));
  QVERIFY2(text.out.contains(QStringLiteral(", 66 l am Tag).")), qPrintable(text.out));
  QVERIFY2(text.out.contains(QStringLiteral("Verbrauch seit der ersten Peilung: 66 l am Tag, %1 l in 20,0 Tagen")
                                 .arg(std::lround(v1 - v3))),
           qPrintable(text.out));
}

// A reading as the sensor options take it, stored as the height it is.
void BookCliTest::sensorReadings_data()
{
  QTest::addColumn<QStringList>("options");
  QTest::addColumn<double>("fillHeight");
  QTest::addColumn<bool>("fromTop");

  QTest::newRow("fill height") << QStringList{"--buch-peilung", "80"} << 80.0 << false;
  QTest::newRow("gap from the top") << QStringList{"--von-oben", "--buch-peilung", "57"} << 143.0 << true;
  QTest::newRow("sensor 12 cm above the top")
      << QStringList{"--von-oben", "--versatz", "12", "--buch-peilung", "57"} << 155.0 << true;
  QTest::newRow("dipstick's zero 3 cm up") << QStringList{"--versatz", "3", "--buch-peilung", "77"} << 80.0 << false;
  QTest::newRow("decimal point") << QStringList{"--punkt", "--buch-peilung", "80.5"} << 80.5 << false;
  QTest::newRow("clamped over full") << QStringList{"--begrenzen", "--buch-peilung", "208"} << 200.0 << false;
  QTest::newRow("clamped below empty") << QStringList{"--begrenzen", "--buch-peilung", "--", "-4"} << 0.0 << false;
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
  QCOMPARE(reading.value("liter").toDouble(), SegmentLitres(fillHeight, 2, 6.25));
}

// What is refused says why and leaves the Tankbuch as it was; a value that
// is no number does not even make the file.
void BookCliTest::refused_data()
{
  QTest::addColumn<bool>("withTank");
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("err");

  QTest::newRow("no tank yet") << false << QStringList{"--buch-peilung", "80"} << 1
                               << "Im Tankbuch ist noch kein Tank angelegt.";
  QTest::newRow("no log yet") << false << QStringList{"--prognose"} << 1 << "gibt es noch nicht";
  QTest::newRow("no number") << false << QStringList{"--buch-peilung", "8O"} << 1
                             << "Füllhöhe H „8O“: keine gültige Zahl";
  QTest::newRow("point without --punkt") << false << QStringList{"--buch-lieferung", "3000.5"} << 1
                                         << "(Dezimalkomma verwenden, oder --punkt für den Dezimalpunkt)";
  QTest::newRow("bad time") << false << QStringList{"--buch-peilung", "80", "--zeit", "31.02.2026"} << 1
                            << "--zeit „31.02.2026“: keine gültige Zeit";
  QTest::newRow("tank too short") << false << QStringList{"--boden", "halbkugel", "--buch-tank", "K", "2", "1,5"} << 1
                                  << "kürzer als die beiden Böden";
  QTest::newRow("over the diameter") << true << QStringList{"--buch-peilung", "201"} << 1
                                     << "liegt nicht zwischen 0 cm und dem Durchmesser";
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
}

void BookCliTest::refused()
{
  QFETCH(bool, withTank);
  QFETCH(QStringList, arguments);
  QFETCH(int, status);
  QFETCH(QString, err);
  QByteArray before;
  if (withTank) {
    QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25"}).status, 0);
    QCOMPARE(Run({"--buch-peilung", "80", "--zeit", "2026-12-01"}).status, 0);
    before = Run({"--buch", "--csv"}).out.toUtf8();
  }
  const Outcome outcome = Run(arguments);
  QCOMPARE(outcome.status, status);
  // A script that asked for JSON reads the same message as JSON.
  if (arguments.contains(QStringLiteral("--json")))
    QCOMPARE(QJsonDocument::fromJson(outcome.out.toUtf8()).object().value("fehler").toString(),
             outcome.err.section(QLatin1Char('\n'), 0, 0).mid(9));
  else
    QVERIFY(outcome.out.isEmpty());
  QVERIFY2(outcome.err.startsWith("pegulon: ") && outcome.err.contains(err), qPrintable(outcome.err));
  if (withTank)
    QCOMPARE(Run({"--buch", "--csv"}).out.toUtf8(), before);
  else if (QTest::currentDataTag() != QByteArray("no tank yet")) // that one found an empty store
    QVERIFY2(!QFile::exists(Book()), "a refused value made a Tankbuch file");
}

// --csv with a file name writes the log there, from --buch-datei's store.
void BookCliTest::logAsCsvFile()
{
  const QString store = data_->filePath(QStringLiteral("anderswo/tank.sqlite"));
  const QString csv = data_->filePath(QStringLiteral("tankbuch.csv"));
  QCOMPARE(Run({"--buch-datei", store, "--buch-tank", "Zisterne", "1,5", "4"}).status, 0);
  QCOMPARE(Run({"--buch-datei", store, "--buch-lieferung", "2000", "--preis", "0", "--zeit", "2026-11-30"}).status, 0);
  const Outcome reading =
      Run({"--buch-datei", store, "--tank", "Zisterne", "--buch-peilung", "120", "--notiz", "nach Regen"});
  QCOMPARE(reading.status, 0);
  QVERIFY2(reading.out.contains(QStringLiteral("Füllhöhe 120 cm")), qPrintable(reading.out));
  const Outcome written = Run({"--buch-datei", store, "--buch", "--csv", csv});
  QVERIFY2(written.status == 0 && written.out.isEmpty(), qPrintable(written.err));
  const QStringList lines = QString::fromUtf8(FileBytes(csv)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QCOMPARE(lines.size(), 3);
  QVERIFY2(lines[1].startsWith(QStringLiteral("Lieferung;2026-11-30T00:00:00+00:00;;;2000;0;")), qPrintable(lines[1]));
  QVERIFY2(lines[2].startsWith(QStringLiteral("Peilung;")) && lines[2].contains(QStringLiteral(";120;;;;nach Regen;")),
           qPrintable(lines[2]));
  QVERIFY(!QFile::exists(Book())); // the default store was never made
}

// Two cron jobs at once, each adding 1 000 readings through the program:
// every one of them is stored.
void BookCliTest::twoWritersLoseNothing()
{
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25"}).status, 0);
  const QString script = QStringLiteral(
      "for ((i = 0; i < 1000; i++)); do\n"
      "  printf -v t '2026-11-%02dT%02d:%02dZ' \"$1\" $((i / 60)) $((i % 60))\n"
      "  \"$0\" --buch-peilung $((20 + i % 150)) --zeit \"$t\" >/dev/null || { echo \"reading $i failed\" >&2; exit 1; "
      "}\n"
      "done\n");
  QProcess writers[2];
  for (int day = 1; day <= 2; ++day) {
    QProcess& writer = writers[day - 1];
    writer.setProcessEnvironment(Environment());
    writer.start(QStringLiteral("bash"), {"-c", script, QStringLiteral(PEGULON_PROGRAM), QString::number(day)});
  }
  for (QProcess& writer : writers) {
    QVERIFY(writer.waitForFinished(600000));
    QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0,
             writer.readAllStandardError().constData());
    QVERIFY2(writer.readAllStandardError().isEmpty(), "a writer wrote a message");
  }
  const QJsonArray entries = Entries();
  QCOMPARE(entries.size(), 2000);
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
                                         << "schreibgeschützt";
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
  if (fault != "folder") {
    disk.emplace(folder, 1024);
    if (!disk->Mounted())
      QSKIP(qPrintable(disk->Why()));
  }
  const QString store = folder + "/tankbuch.sqlite";
  const QStringList inStore = {"--buch-datei", store};
  QCOMPARE(Run(inStore + QStringList{"--buch-tank", "Keller", "2", "6,25"}).status, 0);
  QCOMPARE(Run(inStore + QStringList{"--buch-peilung", "80", "--zeit", "2026-12-01"}).status, 0);
  const QString before = Run(inStore + QStringList{"--buch", "--csv"}).out;
  QVERIFY(before.contains(QStringLiteral("Peilung;")));

  QStringList target = inStore;
  if (fault == "read-only") {
    QVERIFY(disk->MakeReadOnly());
  } else if (fault == "full") {
    QVERIFY(pegulon::test::FillUp(folder + "/filler", 0));
  } else {
    QFile blocker(folder + "/datei");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    target = QStringList{"--buch-datei", folder + "/datei/tankbuch.sqlite"};
  }
  for (const QStringList& change : {QStringList{"--buch-peilung", "74"}, QStringList{"--buch-lieferung", "3000"},
                                    QStringList{"--buch-tank", "Keller", "2", "7"}}) {
    const Outcome refused = Run(target + change);
    QCOMPARE(refused.status, 1);
    QVERIFY(refused.out.isEmpty());
    QVERIFY2(refused.err.startsWith("pegulon: ") && refused.err.contains(err), qPrintable(refused.err));
  }
  if (fault == "full")
    QFile::remove(folder + "/filler");
  QCOMPARE(Run(inStore + QStringList{"--buch", "--csv"}).out, before);
}

QTEST_GUILESS_MAIN(BookCliTest)
#include "book_cli_test.moc"
