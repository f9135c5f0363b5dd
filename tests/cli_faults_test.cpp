// SPDX-License-Identifier: GPL-3.0-or-later
// The real program under hostile input and unlucky faults: control
// characters, formulas in notes, a full or closed output, retries of a cron
// job. Each case runs pegulon on a Tankbuch in a temporary folder.
#include "file_faults.h"
#include "program_environment.h"
#include "run_clock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Result of one run. The status stays -1 when the program crashed or did not finish in time, which
// no normal exit gives, so a comparison with 0, 1 or 2 fails then.
struct Outcome {
  int status = -1;
  QByteArray out;
  QByteArray err;
};

// Bytes a terminal would act on: every control but the line break.
bool HasControl(const QByteArray& text)
{
  // The cast matters where char is signed: the bytes of ü would be negative there, less than 0x20,
  // and count as controls. A tab counts as one too.
  for (const char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F)
      return true;
  // U+009B in UTF-8, the single character that opens a control sequence like ESC [. Both its bytes
  // are above 0x7F, so the loop lets them pass.
  return text.contains("\xc2\x9b");
}

} // namespace

// Each case starts pegulon as a process of its own through Run and judges it by exit status,
// stdout and stderr. In these cases 0 is success, 1 a failure such as a refused input, and 2 a
// wrong command line. What was stored is read back with further runs.
class CliFaultsTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void controlsNeverReachTheTerminal_data();
  void controlsNeverReachTheTerminal();
  void csvCellsStartNoFormula();
  void storedMeansExitZero_data();
  void storedMeansExitZero();
  void retryStoresNothingTwice_data();
  void retryStoresNothingTwice();
  void longBatchLineIsOneBadLine_data();
  void longBatchLineIsOneBadLine();
  void longStreamLineIsOneBadLine();
  void jsonErrorsForEveryTask_data();
  void jsonErrorsForEveryTask();
  void pricesWithinSense_data();
  void pricesWithinSense();
  void ratesNeedHalfADay_data();
  void ratesNeedHalfADay();
  void aRiseIsNoNegativeUse();
  void localTimesThatDoNotExist_data();
  void localTimesThatDoNotExist();
  void readOnlyPlacesRead_data();
  void readOnlyPlacesRead();
  void windowWithoutDisplaySaysSoInGerman_data();
  void windowWithoutDisplaySaysSoInGerman();

private:
  QProcessEnvironment Environment() const;
  // Runs pegulon through the shell, so that a case can redirect or close
  // its output: "$@" are the arguments.
  // program: another program that runs pegulon, such as setpriv.
  Outcome Run(const QStringList& arguments, const QByteArray& input = {}, const QString& redirect = {},
              const QString& program = QStringLiteral(PEGULON_PROGRAM));
  QString File(const QString& name) const { return data_->filePath(name); }
  // The entries as the Tankbuch holds them, one line each.
  QByteArray Entries();
  // Every report of the Tankbuch, each checked to hold no inf or nan.
  QByteArray Reports();

  std::unique_ptr<QTemporaryDir> data_;
};

// Qt Test calls this before each data row too, so each row starts in an empty folder with no
// Tankbuch. Tests that store readings therefore create a tank first.
void CliFaultsTest::init()
{
  data_ = std::make_unique<QTemporaryDir>();
  QVERIFY(data_->isValid());
}

QProcessEnvironment CliFaultsTest::Environment() const { return pegulon::test::ProgramEnvironment(*data_); }

// The input channel is closed even when there is no input, so a program reading from - comes to
// its end. Only redirect is shell text; the program and its arguments are passed as $0 and "$@",
// which keeps blanks, quotes and control characters untouched.
Outcome CliFaultsTest::Run(const QStringList& arguments, const QByteArray& input, const QString& redirect,
                           const QString& program)
{
  QProcess process;
  process.setProcessEnvironment(Environment());
  // exec puts the program in the place of the shell, so that its exit status, or its death by a
  // signal, reaches QProcess directly.
  process.start(QStringLiteral("/bin/sh"), QStringList{"-c", "exec \"$0\" \"$@\" " + redirect, program} + arguments);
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
  // The length is given because the constructor would otherwise stop at the NUL. 13 bytes: 4 for
  // the first line, 6 for 100;98, then the NUL, x and the line break.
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
    // Puts the full path in place of chart.csv, the second argument in the row that has a file.
    // The QFile ends with this block, which writes its buffer out before pegulon reads the file.
    arguments.replace(1, chart.fileName());
  }
  if (arguments.first() == QStringLiteral("--buch-peilung"))
    QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25"}).status, 0);
  const Outcome run = Run(arguments, input);
  QCOMPARE(run.status, status);
  QVERIFY2(run.err.contains(message), run.err.constData());
  // The failure text is percent-encoded, so that a failing test does not itself send the controls
  // to the terminal.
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
  QCOMPARE(lines.size(), 5); // the heading, two readings, their heating season, the end of the last line
  // The apostrophe in front makes the cell text. This note holds ; and quotation marks, so the
  // whole cell is quoted and each inner mark doubled.
  QVERIFY2(lines[1].contains(";\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\";"), lines[1].constData());
  // A leading minus could start a formula as well and gets the apostrophe; with no ; or quotation
  // mark inside, the cell needs no quotes.
  QVERIFY2(lines[2].contains(";'-5 l nachgemessen;"), lines[2].constData());
  // The numbers stay numbers: the height is written as it is.
  QVERIFY2(lines[1].startsWith("Peilung;2026-12-01T07:00:00+01:00;54;"), lines[1].constData());
  // The Tankbuch itself keeps the note as typed.
  const Outcome json = Run({"--buch", "--json"});
  const QJsonObject first = QJsonDocument::fromJson(json.out).object().value("eintraege").toArray().first().toObject();
  QCOMPARE(first.value("notiz").toString().toUtf8(), formula);
}

// The result includes the heading line, and each line ends in a line break. Split there, two
// readings give 4 parts: heading, two entries and an empty rest. If --buch fails, its error text
// is returned instead, so that a failed comparison shows the reason.
QByteArray CliFaultsTest::Entries()
{
  const Outcome csv = Run({"--buch", "--csv"});
  if (csv.status != 0)
    return "(--buch: " + csv.err + ")";
  // The entries only: the heating seasons summed up after them come and go with the readings.
  QByteArray entries;
  for (const QByteArray& line : csv.out.split('\n'))
    if (!line.startsWith("Heizperiode;") && !line.isEmpty())
      entries += line + '\n';
  return entries;
}

// Writing to /dev/full fails with no space left, and >&- starts the program with stdout closed, so
// the confirmation fails in two different ways. Each kind of entry is tried with both.
void CliFaultsTest::storedMeansExitZero_data()
{
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("redirect");
  const QStringList reading = {"--buch-peilung", "77", "--zeit", "2024-02-01T00:00Z"};
  const QStringList delivery = {"--buch-lieferung", "1000", "--zeit", "2024-02-02T00:00Z"};
  const QStringList tank = {"--buch-tank", "Garten", "1", "2"};
  QTest::newRow("reading, full disk") << reading << ">/dev/full";
  QTest::newRow("reading, closed output") << reading << ">&-";
  QTest::newRow("delivery, full disk") << delivery << ">/dev/full";
  QTest::newRow("delivery, closed output") << delivery << ">&-";
  QTest::newRow("tank, full disk") << tank << ">/dev/full";
  QTest::newRow("tank, closed output") << tank << ">&-";
}

// The entry is stored, so the exit status says so; the confirmation that
// could not be shown is named on stderr, in German.
void CliFaultsTest::storedMeansExitZero()
{
  QFETCH(QStringList, arguments);
  QFETCH(QString, redirect);
  if (redirect == ">&-" && pegulon::test::UnderFakedClock())
    QSKIP("libfaketime's preload takes the closed descriptor 1");
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25"}).status, 0);
  const QByteArray before = Entries();
  const Outcome run = Run(arguments, {}, redirect);
  QCOMPARE(run.status, 0);
  const QByteArray reason = redirect == ">&-" ? "sie ist geschlossen" : "kein Platz mehr auf dem Gerät";
  QCOMPARE(run.err, "pegulon: eingetragen; die Bestätigung lässt sich nicht ausgeben: " + reason + "\n");
  if (arguments.first() == QStringLiteral("--buch-tank"))
    QCOMPARE(Run({"--tank", "Garten", "--buch"}).status, 0);
  else
    QCOMPARE(Entries().count('\n'), before.count('\n') + 1);
}

// The same entry means the same kind, instant and values. Another value at that instant is refused
// with status 1; another minute or another kind of entry is simply new.
void CliFaultsTest::retryStoresNothingTwice_data()
{
  QTest::addColumn<QStringList>("first");
  QTest::addColumn<QStringList>("again");
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("message"); // on stdout for 0, on stderr for 1
  const QStringList reading = {"--buch-peilung", "77", "--zeit", "2024-02-01T00:00Z"};
  QTest::newRow("same reading") << reading << reading << 0
                                << QByteArray("Peilung schon eingetragen (Keller): 01.02.2024 01:00, Füllhöhe 77 cm");
  // 01:00+01:00 and 00:00Z are the same instant, so entries must be compared as times and not as
  // the text typed.
  QTest::newRow("same reading, offset written otherwise")
      << reading << QStringList{"--buch-peilung", "77", "--zeit", "2024-02-01T01:00+01:00"} << 0
      << QByteArray("Peilung schon eingetragen");
  QTest::newRow("other height at that time")
      << reading << QStringList{"--buch-peilung", "78", "--zeit", "2024-02-01T00:00Z"} << 1
      << QByteArray("Am 01.02.2024 01:00 ist schon eine Peilung eingetragen (Füllhöhe 77 cm); eine zweite zur selben "
                    "Zeit wird nicht eingetragen.");
  // 77 cm from the top of a tank of 2 m would be 123 cm from the bottom, so the same digits are
  // another reading here.
  QTest::newRow("same height from the top")
      << reading << (QStringList{"--von-oben"} + reading) << 1 << QByteArray("ist schon eine Peilung eingetragen");
  QTest::newRow("reading a minute later")
      << reading << QStringList{"--buch-peilung", "77", "--zeit", "2024-02-01T00:01Z"} << 0
      << QByteArray("Peilung eingetragen (Keller): 01.02.2024 01:01");
  const QStringList delivery = {"--buch-lieferung", "1000", "--preis", "90", "--zeit", "2024-02-02T00:00Z"};
  QTest::newRow("same delivery") << delivery << delivery << 0 << QByteArray("Lieferung schon eingetragen (Keller)");
  QTest::newRow("other price at that time")
      << delivery << QStringList{"--buch-lieferung", "1000", "--preis", "91", "--zeit", "2024-02-02T00:00Z"} << 1
      << QByteArray("ist schon eine Lieferung eingetragen (1000 l)");
  QTest::newRow("delivery beside a reading at that time")
      << reading << QStringList{"--buch-lieferung", "1000", "--zeit", "2024-02-01T00:00Z"} << 0
      << QByteArray("Lieferung eingetragen");
}

// A cron job's retry of what was stored adds nothing and succeeds; another
// value at the same time is refused and changes nothing.
void CliFaultsTest::retryStoresNothingTwice()
{
  QFETCH(QStringList, first);
  QFETCH(QStringList, again);
  QFETCH(int, status);
  QFETCH(QByteArray, message);
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25"}).status, 0);
  QCOMPARE(Run(first).status, 0);
  const QByteArray before = Entries();
  const Outcome run = Run(again);
  QCOMPARE(run.status, status);
  QVERIFY2((status == 0 ? run.out : run.err).contains(message), (run.out + run.err).constData());
  // Success has two forms: a new entry, and a retry whose answer says "schon". Only the first may
  // make the list longer.
  const bool added = status == 0 && !run.out.contains("schon");
  QCOMPARE(Entries().count('\n'), before.count('\n') + (added ? 1 : 0));
  if (!added)
    QCOMPARE(Entries(), before);
}

void CliFaultsTest::longBatchLineIsOneBadLine_data()
{
  QTest::addColumn<bool>("json");
  QTest::addColumn<int>("length"); // of the middle line
  QTest::addColumn<QByteArray>("answer");
  // The longest line allowed. It describes a full tank 1 m across and 6 m long, so the content is
  // π/4 times 6 cubic metres, about 4712 l, at 100 percent.
  QTest::newRow("4096 bytes are a line") << false << 4096 << QByteArray("4712,38898038469\t100");
  QTest::newRow("4097 bytes are too many") << false << 4097 << QByteArray();
  QTest::newRow("over several reads") << false << 300000 << QByteArray();
  QTest::newRow("JSON") << true << 300000 << QByteArray("{\"fehler\":\"die Zeile ist länger als 4096 Bytes\"}");
}

// A line too long is refused as that line, without being kept whole; the
// lines around it are answered in their places.
void CliFaultsTest::longBatchLineIsOneBadLine()
{
  QFETCH(bool, json);
  QFETCH(int, length);
  QFETCH(QByteArray, answer);
  // Leading blanks make a long line that is still a reading: 100 1 6.
  const QByteArray middle = QByteArray(length - 7, ' ') + "100 1 6";
  const QByteArray input = "80 2 6,25\n" + middle + "\n70 2 6,25";
  const Outcome run = Run(json ? QStringList{"--json", "--liter", "-"} : QStringList{"--liter", "-"}, input);
  const QList<QByteArray> lines = run.out.split('\n');
  QCOMPARE(lines.size(), 4);
  QVERIFY(lines[0].startsWith(json ? "{\"liter\":7334.24" : "7334,24"));
  // As text the bad line is answered by an empty line, as JSON by an error object, so that each
  // answer keeps the place of its input line.
  QCOMPARE(lines[1], answer);
  QVERIFY(lines[2].startsWith(json ? "{\"liter\":6124.51" : "6124,51"));
  // An answer beginning with 4712 marks the row whose middle line is good. One bad line is enough
  // for exit status 1, though the other two are answered.
  QCOMPARE(run.status, answer.startsWith("4712") ? 0 : 1);
  QCOMPARE(run.err,
           answer.startsWith("4712") ? QByteArray() : "pegulon: Zeile 2: die Zeile ist länger als 4096 Bytes\n");
}

// The sensor's stream into the Tankbuch reads its lines the same way.
void CliFaultsTest::longStreamLineIsOneBadLine()
{
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25"}).status, 0);
  // The long line stands between two good readings, which shows that reading goes on after it.
  // Both must be stored although the exit status is 1.
  const QByteArray input = "2026-12-01T07:00 70\n" + QByteArray(300000, ' ') + "1\n2026-12-01T09:00 71\n";
  const Outcome run = Run({"--buch-peilung", "-"}, input);
  QCOMPARE(run.status, 1);
  QVERIFY2(run.err.startsWith("pegulon: Zeile 2: die Zeile ist länger als 4096 Bytes\n"), run.err.constData());
  const QList<QByteArray> entries = Entries().split('\n');
  QCOMPARE(entries.size(), 4);
  QVERIFY(entries[1].startsWith("Peilung;2026-12-01T07:00:00+01:00;70;"));
  QVERIFY(entries[2].startsWith("Peilung;2026-12-01T09:00:00+01:00;71;"));
}

// Status 1 is for a command that was understood and failed, 2 for a wrong command line: too few
// values, or --json with a task that writes no JSON. The error is a JSON object in both cases.
void CliFaultsTest::jsonErrorsForEveryTask_data()
{
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("status");
  QTest::newRow("forecast of an unknown tank") << QStringList{"--json", "--tank", "nix", "--prognose"} << 1;
  QTest::newRow("log of an unknown tank") << QStringList{"--json", "--tank", "nix", "--buch"} << 1;
  QTest::newRow("log not there yet") << QStringList{"--json", "--buch", "--buch-datei", "fehlt.sqlite"} << 1;
  QTest::newRow("a reading, which answers in no JSON")
      << QStringList{"--json", "--tank", "nix", "--buch-peilung", "5"} << 2;
  QTest::newRow("content, no number") << QStringList{"--json", "--liter", "x", "2", "6"} << 1;
  QTest::newRow("content, bad offset") << QStringList{"--json", "--versatz", "x", "--liter", "-"} << 1;
  QTest::newRow("wrong command line") << QStringList{"--json", "--liter", "1", "2"} << 2;
  QTest::newRow("JSON where none is written") << QStringList{"--json", "--peiltabelle", "2", "3"} << 2;
}

// Every failure with --json is one JSON object on stdout, the message of stderr.
void CliFaultsTest::jsonErrorsForEveryTask()
{
  QFETCH(QStringList, arguments);
  QFETCH(int, status);
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25"}).status, 0);
  const Outcome run = Run(arguments);
  QCOMPARE(run.status, status);
  // Exactly one line, so a script can read the whole of stdout as a single JSON value.
  QVERIFY2(run.out.endsWith("}\n") && run.out.count('\n') == 1, run.out.constData());
  const QJsonObject error = QJsonDocument::fromJson(run.out).object();
  QCOMPARE(error.keys(), QStringList{"fehler"});
  QVERIFY(run.err.startsWith("pegulon: "));
  // 9 is the length of "pegulon: " with its blank. Only the first line of stderr is compared, so
  // further lines there need not be in the JSON.
  QCOMPARE(error.value("fehler").toString().toUtf8(), run.err.mid(9).split('\n').first());
}

// Runs five reports and returns their texts joined, so callers can count a phrase over all of
// them. A failed report or one with inf or nan only gives a warning, because QVERIFY needs a
// function returning void. Callers therefore set QTest::failOnWarning first, which turns the
// warning into a failure.
QByteArray CliFaultsTest::Reports()
{
  QByteArray all;
  for (const QStringList& report : {QStringList{"--buch"}, QStringList{"--prognose"}, QStringList{"--buch", "--json"},
                                    QStringList{"--prognose", "--json"}, QStringList{"--buch", "--csv"}}) {
    const Outcome run = Run(report);
    if (run.status != 0)
      qWarning("%s: %s", qPrintable(report.join(' ')), run.err.constData());
    static const QRegularExpression noNumber(QStringLiteral("\\b(inf|nan)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (QString::fromUtf8(run.out).contains(noNumber))
      qWarning("%s: %s", qPrintable(report.join(' ')), run.out.constData());
    all += run.out;
  }
  return all;
}

void CliFaultsTest::pricesWithinSense_data()
{
  QTest::addColumn<QStringList>("price");
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("message");
  const QByteArray range = "pegulon: Der Preis muss zwischen 0 und 1000 EUR je 100 l liegen.\n";
  // 1e308 is still a finite double, but 1000 l at that price per 100 l would cost 1e309, more than
  // the largest double of about 1,8e308, and become inf.
  QTest::newRow("1e308") << QStringList{"--punkt", "--preis", "1e308"} << 1 << range;
  QTest::newRow("just over 1000") << QStringList{"--preis", "1000,01"} << 1 << range;
  QTest::newRow("negative") << QStringList{"--preis", "-1"} << 1
                            << QByteArray("pegulon: --preis „-1“: der Wert darf nicht negativ sein\n");
  QTest::newRow("1000") << QStringList{"--preis", "1000"} << 0 << QByteArray();
  QTest::newRow("free") << QStringList{"--preis", "0"} << 0 << QByteArray();
}

// A price beyond any sense is refused and changes nothing; the reports show
// only numbers, never inf or nan.
void CliFaultsTest::pricesWithinSense()
{
  QFETCH(QStringList, price);
  QFETCH(int, status);
  QFETCH(QByteArray, message);
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25"}).status, 0);
  QCOMPARE(Run({"--buch-peilung", "50", "--zeit", "2026-11-01T00:00"}).status, 0);
  const QByteArray before = Entries();
  const Outcome run = Run(QStringList{"--buch-lieferung", "1000", "--zeit", "2026-11-02T00:00"} + price);
  QCOMPARE(run.status, status);
  QCOMPARE(run.err, message);
  if (status != 0)
    QCOMPARE(Entries(), before);
  // Readings after the delivery give the reports something to work out: a rise from 50 to 60 cm,
  // then a fall to 58 cm over ten days.
  QCOMPARE(Run({"--buch-peilung", "60", "--zeit", "2026-11-10T00:00"}).status, 0);
  QCOMPARE(Run({"--buch-peilung", "58", "--zeit", "2026-11-20T00:00"}).status, 0);
  QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
  const QByteArray reports = Reports();
  // EUR has to appear once a delivery with a price was accepted. After a refused one the fall from
  // 60 to 58 cm still has to give litres a day.
  QVERIFY(reports.contains(status == 0 ? "EUR" : "l am Tag"));
}

// A dipstick read a centimetre high, with no delivery between: no line and
// no heating season tells of a negative use or its cost.
void CliFaultsTest::aRiseIsNoNegativeUse()
{
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25"}).status, 0);
  // Two days back and one: both lie in the current season and the last 30 days.
  const QDateTime first = pegulon::test::NoonDaysAgo(2), second = pegulon::test::NoonDaysAgo(1);
  QCOMPARE(Run({"--buch-peilung", "80", "--zeit", pegulon::test::ZeitText(first)}).status, 0);
  QCOMPARE(Run({"--buch-peilung", "81", "--zeit", pegulon::test::ZeitText(second)}).status, 0);
  QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
  const QByteArray reports = Reports();
  QCOMPARE(reports.count("kein Verbrauch zu erkennen, der Inhalt ist ohne Lieferung um 123 l gestiegen"), 4);
  QVERIFY2(!reports.contains("l am Tag"), reports.constData());
  const QByteArray season = Run({"--buch"}).out;
  const QString row =
      QStringLiteral("%1      %2  %3              0          0,00              0")
          .arg(pegulon::test::SeasonOf(first.date()), first.date().toString(QStringLiteral("dd.MM.yyyy")),
               second.date().toString(QStringLiteral("dd.MM.yyyy")));
  QVERIFY2(season.contains(row.toUtf8()), season.constData());
}

void CliFaultsTest::ratesNeedHalfADay_data()
{
  QTest::addColumn<int>("apart"); // seconds
  QTest::addColumn<bool>("rate");
  QTest::newRow("23 s apart") << 23 << false;
  QTest::newRow("11 h 59 min apart") << 11 * 3600 + 59 * 60 << false;
  QTest::newRow("12 h apart") << 12 * 3600 << true;
}

// Readings seconds apart give no consumption a day: the dipstick's wobble
// alone would make thousands of litres of it.
void CliFaultsTest::ratesNeedHalfADay()
{
  QFETCH(int, apart);
  QFETCH(bool, rate);
  // Within the last 30 days, whatever the day of the run.
  const QDateTime first = pegulon::test::NoonDaysAgo(3);
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25"}).status, 0);
  QCOMPARE(Run({"--buch-peilung", "100", "--zeit", pegulon::test::ZeitText(first)}).status, 0);
  QCOMPARE(Run({"--buch-peilung", "99", "--zeit", pegulon::test::ZeitText(first.addSecs(apart))}).status, 0);
  QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
  const QByteArray reports = Reports();
  QCOMPARE(reports.contains("l am Tag, 125 l in"), rate);
  QCOMPARE(reports.count("zu kurz für einen Verbrauch"), rate ? 0 : 4); // two lines each of --buch and --prognose
  const QJsonObject json = QJsonDocument::fromJson(Run({"--buch", "--json"}).out).object();
  QCOMPARE(json.value("verbrauch_30_tage").isNull(), !rate);
}

// In Europe/Berlin the clocks go from 02:00 to 03:00 on 29.03.2026, so the times from 02:00:00 to
// 02:59:59 do not occur. On 25.10.2026 they go back from 03:00 to 02:00, and that hour occurs
// twice, first at +02:00 and then at +01:00.
void CliFaultsTest::localTimesThatDoNotExist_data()
{
  QTest::addColumn<QString>("time");
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("stored"); // the time in the CSV
  QTest::addColumn<QByteArray>("err");
  QTest::newRow("skipped by summer time")
      << "2026-03-29T02:30" << 1 << QByteArray()
      << QByteArray("pegulon: --zeit „2026-03-29T02:30“: 02:30 gibt es am 29.03.2026 "
                    "nicht (Sommerzeit); gemeint ist wohl 03:30\n");
  QTest::newRow("first second skipped") << "29.03.2026 02:00" << 1 << QByteArray()
                                        << QByteArray("02:00 gibt es am 29.03.2026 nicht (Sommerzeit); gemeint ist "
                                                      "wohl 03:00\n");
  QTest::newRow("last second skipped") << "2026-03-29 02:59:59" << 1 << QByteArray()
                                       << QByteArray("gemeint ist wohl 03:59:59\n");
  QTest::newRow("just before the change")
      << "2026-03-29T01:59:59" << 0 << QByteArray("2026-03-29T01:59:59+01:00") << QByteArray();
  QTest::newRow("just after the change") << "2026-03-29T03:00" << 0 << QByteArray("2026-03-29T03:00:00+02:00")
                                         << QByteArray();
  QTest::newRow("twice at the end of summer time")
      << "2026-10-25T02:30" << 0 << QByteArray("2026-10-25T02:30:00+02:00")
      << QByteArray("pegulon: --zeit „2026-10-25T02:30“: 02:30 gibt es am 25.10.2026 zweimal (Ende der Sommerzeit); "
                    "genommen ist das erste Mal (2026-10-25T02:30:00+02:00), das zweite wäre "
                    "2026-10-25T02:30:00+01:00.\n");
  QTest::newRow("the second time, with its offset")
      << "2026-10-25T02:30+01:00" << 0 << QByteArray("2026-10-25T02:30:00+01:00") << QByteArray();
  // 01:30Z is 03:30 at +02:00. The gap concerns local times only, so a time in UTC is taken
  // without a remark.
  QTest::newRow("skipped, but given in UTC")
      << "2026-03-29T01:30Z" << 0 << QByteArray("2026-03-29T03:30:00+02:00") << QByteArray();
}

// A local time the clock skipped is refused, naming the time meant; one it
// showed twice is taken the first time, and stderr says so.
void CliFaultsTest::localTimesThatDoNotExist()
{
  QFETCH(QString, time);
  QFETCH(int, status);
  QFETCH(QByteArray, stored);
  QFETCH(QByteArray, err);
  QCOMPARE(Run({"--buch-tank", "Keller", "2", "6,25"}).status, 0);
  const Outcome run = Run({"--buch-peilung", "50", "--zeit", time});
  QCOMPARE(run.status, status);
  QVERIFY2(err.isEmpty() ? run.err.isEmpty() : run.err.endsWith(err), run.err.constData());
  const QList<QByteArray> lines = Entries().split('\n');
  // Two parts are the heading and the empty rest, so nothing was stored; a third part is the
  // reading.
  QCOMPARE(lines.size(), stored.isEmpty() ? 2 : 3);
  if (!stored.isEmpty())
    QVERIFY2(lines[1].startsWith("Peilung;" + stored + ";50;"), lines[1].constData());
}

enum class Place { FolderNotWritable, ReadOnlyMedium, FullDisk };
Q_DECLARE_METATYPE(Place)

void CliFaultsTest::readOnlyPlacesRead_data()
{
  QTest::addColumn<Place>("place");
  QTest::addColumn<QByteArray>("reason");
  QTest::newRow("folder the user may not write")
      << Place::FolderNotWritable << QByteArray("der Ordner „DIR“ ist schreibgeschützt");
  QTest::newRow("read-only medium") << Place::ReadOnlyMedium << QByteArray("das Dateisystem ist nur lesbar");
  QTest::newRow("full disk") << Place::FullDisk << QByteArray("kein Platz mehr auf dem Gerät");
}

// A clean Tankbuch (no WAL beside it) where nothing can be written is read
// as it lies; a change is refused with the true reason, and SQLite's
// attempt leaves no shared-memory file behind.
void CliFaultsTest::readOnlyPlacesRead()
{
  QFETCH(Place, place);
  QFETCH(QByteArray, reason);
  const QString folder = File(QStringLiteral("tankbuch"));
  QVERIFY(QDir().mkpath(folder));
  std::optional<pegulon::test::SmallTmpfs> medium;
  if (place != Place::FolderNotWritable) {
    medium.emplace(folder, 256);
    // Mounting can be refused on the machine; the row is then skipped with the reason and does not
    // fail.
    if (!medium->Mounted())
      QSKIP(qPrintable(medium->Why()));
  }
  const QString book = folder + QStringLiteral("/tb.sqlite");
  QCOMPARE(Run({"--buch-datei", book, "--buch-tank", "Keller", "2", "6,25"}).status, 0);
  QCOMPARE(Run({"--buch-datei", book, "--buch-peilung", "80", "--zeit", "2026-12-01T07:00"}).status, 0);
  QCOMPARE(Run({"--buch-datei", book, "--buch-peilung", "74", "--zeit", "2026-12-11T07:00"}).status, 0);
  const QByteArray before = Run({"--buch-datei", book, "--buch", "--csv"}).out;
  // As a file last closed by SQLite itself lies: the WAL emptied and gone.
  sqlite3* db = nullptr;
  QCOMPARE(sqlite3_open(book.toLocal8Bit().constData(), &db), SQLITE_OK);
  // Changing to DELETE writes the WAL back into the file and removes it; changing to WAL again and
  // closing leaves a file marked for WAL with none beside it. To open such a file SQLite normally
  // creates a -wal and a -shm, which these places stand in the way of.
  QCOMPARE(sqlite3_exec(db, "PRAGMA journal_mode = DELETE; PRAGMA journal_mode = WAL;", nullptr, nullptr, nullptr),
           SQLITE_OK);
  sqlite3_close(db);
  QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"tb.sqlite"});

  QStringList asUser; // the command's start: root is let write anywhere, so another user runs it
  switch (place) {
  case Place::FolderNotWritable:
    // Permissions do not hold root back, so as root the commands run as uid 65534. That user
    // becomes the owner of the file, so that only the folder is in the way of writing.
    if (geteuid() == 0) {
      // QTemporaryDir lets in its owner only; 0755 lets the other user through to the Tankbuch.
      QVERIFY(chmod(data_->path().toLocal8Bit().constData(), 0755) == 0);
      QVERIFY(chown(book.toLocal8Bit().constData(), 65534, 65534) == 0);
      asUser = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    // 0555 still allows entering and reading the folder, but no new file in it, and SQLite needs
    // one beside the database to write.
    QVERIFY(chmod(folder.toLocal8Bit().constData(), 0555) == 0);
    reason.replace("DIR", folder.toUtf8());
    break;
  case Place::ReadOnlyMedium:
    QVERIFY(medium->MakeReadOnly());
    break;
  case Place::FullDisk:
    QVERIFY(pegulon::test::FillUp(folder + QStringLiteral("/voll"), 0));
    break;
  }
  // For another user setpriv becomes the program, followed by its options, then pegulon and the
  // arguments. Otherwise it is a plain Run.
  const auto run = [&](const QStringList& arguments) {
    return asUser.isEmpty() ? Run(arguments)
                            : Run(asUser.mid(1) + QStringList{PEGULON_PROGRAM} + arguments, {}, {}, asUser.first());
  };
  const Outcome log = run({"--buch-datei", book, "--buch", "--csv"});
  QCOMPARE(log.err, QByteArray());
  QCOMPARE(log.status, 0);
  QCOMPARE(log.out, before);
  const Outcome forecast = run({"--buch-datei", book, "--prognose"});
  QCOMPARE(forecast.status, 0);
  QVERIFY2(forecast.out.contains("Tank „Keller“"), forecast.out.constData());
  const Outcome reading = run({"--buch-datei", book, "--buch-peilung", "70", "--zeit", "2026-12-12T07:00"});
  QCOMPARE(reading.status, 1);
  QVERIFY2(reading.err.startsWith("pegulon: Das Tankbuch „" + book.toUtf8() + "“ lässt sich nicht schreiben: ") &&
               reading.err.endsWith(": " + reason + ". Nichts wurde geändert.\n"),
           reading.err.constData());
  QVERIFY(!QFile::exists(book + QStringLiteral("-shm")));
  // Gives the folder its write permission back; without it the files inside could not be deleted
  // with the temporary folder.
  if (place == Place::FolderNotWritable)
    QVERIFY(chmod(folder.toLocal8Bit().constData(), 0755) == 0);
  QCOMPARE(Run({"--buch-datei", book, "--buch", "--csv"}).out, before);
}

void CliFaultsTest::windowWithoutDisplaySaysSoInGerman_data()
{
  QTest::addColumn<QStringList>("environment");
  QTest::addColumn<QByteArray>("err");
  const QByteArray cannotOpen = "Pegulon kann sein Fenster nicht öffnen, weil sich die Anzeige „%1“ nicht öffnen "
                                "lässt; ohne Fenster rechnet Pegulon auf der Kommandozeile, siehe „pegulon --help“.\n";
  QTest::newRow("no display") << QStringList{} << QByteArray("Pegulon braucht für sein Fenster eine grafische Anzeige");
  QTest::newRow("Wayland display that is not there")
      << QStringList{"WAYLAND_DISPLAY=bogus"} << QByteArray(cannotOpen).replace("%1", "bogus");
  QTest::newRow("X display that is not there")
      << QStringList{"DISPLAY=:4711"} << QByteArray(cannotOpen).replace("%1", ":4711");
}

// Started without a display it can use, the window says so in one German
// sentence: none of Qt's own lines about its platform plugins reaches the user.
void CliFaultsTest::windowWithoutDisplaySaysSoInGerman()
{
  QFETCH(QStringList, environment);
  QFETCH(QByteArray, err);
  // env first takes away QT_QPA_PLATFORM, which a test run may have set to a platform that needs
  // no display, then sets the display of the row. Environment has removed DISPLAY and
  // WAYLAND_DISPLAY, so the first row has neither.
  const Outcome run =
      Run(QStringList{"-u", "QT_QPA_PLATFORM"} + environment + QStringList{PEGULON_PROGRAM}, {}, {}, "env");
  QCOMPARE(run.status, 1);
  QCOMPARE(run.out, QByteArray());
  // Exactly one line break: a line from Qt itself would make a second one and fail here.
  QVERIFY2(run.err.count('\n') == 1 && run.err.startsWith("Pegulon ") && run.err.contains(err), run.err.constData());
}

// The guiless main gives the test a QCoreApplication, so the test itself needs no display.
QTEST_GUILESS_MAIN(CliFaultsTest)
#include "cli_faults_test.moc"
