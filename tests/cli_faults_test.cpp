// SPDX-License-Identifier: GPL-3.0-or-later
// The real program under hostile input and unlucky faults: control
// characters, formulas in notes, a full or closed output, retries of a cron
// job. Each case runs pegulon on a Tankbuch in a temporary folder.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

struct Outcome {
  int status = -1;
  QByteArray out;
  QByteArray err;
};

// Bytes a terminal would act on: every control but the line break.
bool HasControl(const QByteArray& text)
{
  for (const char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F)
      return true;
  return text.contains("\xc2\x9b");
}

} // namespace

class CliFaultsTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void controlsNeverReachTheTerminal_data();
  void controlsNeverReachTheTerminal();
  void csvCellsStartNoFormula();

private:
  QProcessEnvironment Environment() const;
  // Runs pegulon through the shell, so that a case can redirect or close
  // its output: "$@" are the arguments.
  Outcome Run(const QStringList& arguments, const QByteArray& input = {}, const QString& redirect = {});
  QString File(const QString& name) const { return data_->filePath(name); }

  std::unique_ptr<QTemporaryDir> data_;
};

void CliFaultsTest::init()
{
  data_ = std::make_unique<QTemporaryDir>();
  QVERIFY(data_->isValid());
}

QProcessEnvironment CliFaultsTest::Environment() const
{
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), data_->path());
  environment.insert(QStringLiteral("XDG_DATA_HOME"), data_->path());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), data_->filePath(QStringLiteral("config")));
  environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  return environment;
}

Outcome CliFaultsTest::Run(const QStringList& arguments, const QByteArray& input, const QString& redirect)
{
  QProcess process;
  process.setProcessEnvironment(Environment());
  process.start(QStringLiteral("/bin/sh"),
                QStringList{"-c", "exec \"$0\" \"$@\" " + redirect, QStringLiteral(PEGULON_PROGRAM)} + arguments);
  process.write(input);
  process.closeWriteChannel();
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
    return {};
  return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

void CliFaultsTest::controlsNeverReachTheTerminal_data()
{
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QByteArray>("input");
  QTest::addColumn<QByteArray>("file"); // written as chart.csv before the run
  QTest::addColumn<QByteArray>("message");
  QTest::addColumn<int>("status");

  QTest::newRow("batch line") << QStringList{"--liter", "-"} << QByteArray("\x1b]0;X\a\x1b[31mrot 2 6,25\n")
                              << QByteArray()
                              << QByteArray("Füllhöhe H „\\x1b]0;X\\x07\\x1b[31mrot“: keine gültige Zahl") << 1;
  QTest::newRow("argument") << QStringList{"--liter", "\x1b]0;X\a", "2", "6,25"} << QByteArray() << QByteArray()
                            << QByteArray("Füllhöhe H „\\x1b]0;X\\x07“") << 1;
  QTest::newRow("C1 control and a broken byte") << QStringList{"--hoehe", "-"} << QByteArray("12\xc2\x9b\xff 2 6,25\n")
                                                << QByteArray() << QByteArray("„12\\u009b\\xff“") << 1;
  QTest::newRow("unknown option") << QStringList{"--\x1b[2J"} << QByteArray() << QByteArray()
                                  << QByteArray("unbekannte Option „--\\x1b[2J“") << 2;
  const QByteArray withNul("0;0\n100;98\0x\n", 13);
  QTest::newRow("NUL in a maker's chart") << QStringList{"--tabelle", "chart.csv", "--liter", "50"} << QByteArray()
                                          << withNul << QByteArray("der Inhalt „98\\x00x“ ist keine Zahl") << 1;
  QTest::newRow("time of a reading") << QStringList{"--buch-peilung", "50", "--zeit", "\x1b[2J"} << QByteArray()
                                     << QByteArray() << QByteArray("--zeit „\\x1b[2J“: keine gültige Zeit") << 1;
}

// The message names the input, escaped; no byte of it acts on a terminal.
void CliFaultsTest::controlsNeverReachTheTerminal()
{
  QFETCH(QStringList, arguments);
  QFETCH(QByteArray, input);
  QFETCH(QByteArray, file);
  QFETCH(QByteArray, message);
  QFETCH(int, status);
  if (!file.isEmpty()) {
    QFile chart(File(QStringLiteral("chart.csv")));
    QVERIFY(chart.open(QIODevice::WriteOnly));
    QCOMPARE(chart.write(file), file.size());
    arguments.replace(1, chart.fileName());
  }
  if (arguments.first() == QStringLiteral("--buch-peilung"))
    QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25"}).status, 0);
  const Outcome run = Run(arguments, input);
  QCOMPARE(run.status, status);
  QVERIFY2(run.err.contains(message), run.err.constData());
  QVERIFY2(!HasControl(run.err), run.err.toPercentEncoding().constData());
  QVERIFY(!HasControl(run.out));
}

// A note a spreadsheet would run as a formula is written as text, and an
// export read back gives the note as typed.
void CliFaultsTest::csvCellsStartNoFormula()
{
  const QByteArray formula = "=HYPERLINK(\"http://x\";\"y\")";
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25"}).status, 0);
  QCOMPARE(Run({"--buch-peilung", "54", "--zeit", "2026-12-01T07:00", "--notiz", formula}).status, 0);
  QCOMPARE(Run({"--buch-peilung", "50", "--zeit", "2026-12-02T07:00", "--notiz", "-5 l nachgemessen"}).status, 0);
  const Outcome csv = Run({"--buch", "--csv"});
  QCOMPARE(csv.status, 0);
  const QList<QByteArray> lines = csv.out.split('\n');
  QCOMPARE(lines.size(), 4); // the heading, two readings, the end of the last line
  QVERIFY2(lines[1].contains(";\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\";"), lines[1].constData());
  QVERIFY2(lines[2].contains(";'-5 l nachgemessen;"), lines[2].constData());
  // The numbers stay numbers: the height is written as it is.
  QVERIFY2(lines[1].startsWith("Peilung;2026-12-01T07:00:00+01:00;54;"), lines[1].constData());
  // The Tankbuch itself keeps the note as typed.
  const Outcome json = Run({"--buch", "--json"});
  const QJsonObject first = QJsonDocument::fromJson(json.out).object().value("eintraege").toArray().first().toObject();
  QCOMPARE(first.value("notiz").toString().toUtf8(), formula);
}

QTEST_GUILESS_MAIN(CliFaultsTest)
#include "cli_faults_test.moc"
