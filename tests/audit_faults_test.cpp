// SPDX-License-Identifier: GPL-3.0-or-later
// What an audit of 1.3 found on the command line and in the Tankbuch, one
// row a fault: each runs the real program, step by step, on a Tankbuch in a
// temporary folder, and says what the user sees and what became of the files.
#include "program_environment.h"
#include "run_clock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// One call of pegulon: its arguments, what it reads, and what it must give.
struct Step {
  QStringList arguments;
  QByteArray input;
  QString redirect; // appended to the shell's command line, such as ">&-"
  int status = 0;
  QStringList out;    // each must stand in the standard output
  QStringList err;    // each must stand in the standard error
  QStringList absent; // none may stand in either
};

using Steps = QList<Step>;

// Bytes a terminal would act on, beside the line break: C0, DEL, C1 and the
// bidirectional overrides.
bool HasControl(const QByteArray& text)
{
  for (const char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') || c == 0x7F)
      return true;
  const QString decoded = QString::fromUtf8(text);
  for (const QChar c : decoded)
    if ((c.unicode() >= 0x80 && c.unicode() <= 0x9F) || (c.unicode() >= 0x202A && c.unicode() <= 0x202E) ||
        (c.unicode() >= 0x2066 && c.unicode() <= 0x2069))
      return true;
  return false;
}

QString Line(const QDateTime& time, const char* value)
{
  return pegulon::test::ZeitText(time) + QLatin1Char(' ') + QLatin1String(value) + QLatin1Char('\n');
}

} // namespace

Q_DECLARE_METATYPE(Step)

class AuditFaultsTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void faultsOfTheAudit_data();
  void faultsOfTheAudit();

private:
  QProcessEnvironment Environment() const;
  QString DefaultBook() const { return data_->filePath(QStringLiteral("pegulon/tankbuch.sqlite")); }
  QStringList Files() const;

  std::unique_ptr<QTemporaryDir> data_;
};

void AuditFaultsTest::init()
{
  data_ = std::make_unique<QTemporaryDir>();
  QVERIFY(data_->isValid());
}

QProcessEnvironment AuditFaultsTest::Environment() const { return pegulon::test::ProgramEnvironment(*data_); }

// The files of the folder and of the default place, SQLite's own beside a
// database left out.
QStringList AuditFaultsTest::Files() const
{
  QStringList files;
  for (const QString& folder : {data_->path(), data_->filePath(QStringLiteral("pegulon"))}) {
    const QString prefix = folder == data_->path() ? QString() : QStringLiteral("pegulon/");
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
      if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm")))
        files << prefix + name;
  }
  return files;
}

void AuditFaultsTest::faultsOfTheAudit_data()
{
  using pegulon::test::NoonDaysAgo;
  QTest::addColumn<QByteArray>("notes"); // written to notes.txt first, where not empty
  QTest::addColumn<bool>("damagedBook"); // garbage at the default place first
  QTest::addColumn<Steps>("steps");
  QTest::addColumn<QStringList>("files"); // the folder's files afterwards; empty: not looked at

  const Step tank{.arguments = {"--buch-tank", "K", "2,01", "5"}, .out = {"angelegt"}};
  const QByteArray none;

  // 1: 2,01 × 100 is 200,99999999999997, yet 201 cm is the full tank in
  // every shape, in the content, its inverse, the chart and the Tankbuch.
  QTest::newRow("1 full height of a lying tank")
      << none << false
      << Steps{{.arguments = {"--liter", "201", "2,01", "5"}, .out = {"15865,4355997101\t100\n"}},
               {.arguments = {"--hoehe", "15865,4355997101", "2,01", "5"}, .out = {"201\n"}},
               {.arguments = {"--peiltabelle", "2,01", "5"}, .out = {"201     15865,4        100,0\n"}},
               tank,
               {.arguments = {"--buch-peilung", "201"}, .out = {"15865,4 l (100,0 %)"}}}
      << QStringList{};
  QTest::newRow("1 full height of an upright tank and a sphere")
      << none << false
      << Steps{{.arguments = {"--form", "stehend", "--liter", "193,7743", "1", "1,937743"}, .out = {"\t100\n"}},
               {.arguments = {"--form", "kugel", "--liter", "193,7743", "1,937743"}, .out = {"\t100\n"}},
               {.arguments = {"--boden", "kloepper", "--liter", "201", "2,01", "5"}, .out = {"\t100\n"}},
               {.arguments = {"--liter", "201,000001", "2,01", "5"},
                .status = 1,
                .err = {"größer als der Tankdurchmesser (201 cm)"}}}
      << QStringList{};
  // 2: an air gap of 0 on that tank is stored only as what it is, the full tank.
  QTest::newRow("2 a stored reading is computed")
      << none << false
      << Steps{tank,
               {.arguments = {"--von-oben", "--buch-peilung", "0"}, .out = {"(100,0 %)"}},
               {.arguments = {"--buch", "--json"}, .out = {"\"liter\":15865.4355997101", "\"prozent\":100"}},
               {.arguments = {"--buch"}, .absent = {"nicht berechenbar"}}}
      << QStringList{};
  // 3: a line earlier than the one before is stored at its own time, and a
  // retry of it stores nothing twice.
  const QDateTime nine = NoonDaysAgo(1).addSecs(-3 * 3600);
  const QDateTime six = nine.addSecs(-3 * 3600);
  const QString stream = Line(nine, "120") + Line(six, "125");
  QTest::newRow("3 a stream line at its own time")
      << none << false
      << Steps{tank,
               {.arguments = {"--buch-peilung", "-"}, .input = stream.toUtf8()},
               {.arguments = {"--buch-peilung", "-"},
                .input = Line(six, "125").toUtf8(),
                .out = {"Peilung schon eingetragen"}},
               {.arguments = {"--buch", "--json"},
                .out = {"\"zeit_utc\":\"" + pegulon::test::ZeitText(six) + "\",\"hoehe_cm\":125",
                        "\"zeit_utc\":\"" + pegulon::test::ZeitText(nine) + "\",\"hoehe_cm\":120"},
                .absent = {pegulon::test::ZeitText(nine.addSecs(1))}}}
      << QStringList{};
  // 4: stored but not confirmed is stored: exit 0, the note on stderr.
  QTest::newRow("4 a stream into a closed output")
      << none << false
      << Steps{tank,
               {.arguments = {"--buch-peilung", "-"},
                .input = (Line(six, "120") + Line(nine, "119")).toUtf8(),
                .redirect = ">&-",
                .err = {"eingetragen; die Bestätigung lässt sich nicht ausgeben"}},
               {.arguments = {"--gradtage", "-"},
                .input = "2026-01;512,3\n",
                .redirect = ">&-",
                .err = {"eingetragen; die Bestätigung lässt sich nicht ausgeben"}},
               {.arguments = {"--buch", "--json"}, .out = {"\"hoehe_cm\":120", "\"hoehe_cm\":119"}}}
      << QStringList{};
  // 5: C1 controls and bidirectional overrides stay out of the Tankbuch.
  QTest::newRow("5 controls of a note and a name")
      << none << false
      << Steps{tank,
               {.arguments = {"--buch-peilung", "100", "--notiz", "\u009b2J"},
                .status = 1,
                .err = {"„\\u009b2J“ enthält Steuerzeichen"}},
               {.arguments = {"--buch-peilung", "100", "--notiz", "links\u202Erechts"},
                .status = 1,
                .err = {"\\u202e"}},
               {.arguments = {"--buch-tank", "A\u2066B", "2", "5"}, .status = 1, .err = {"Steuerzeichen"}},
               {.arguments = {"--buch"}, .out = {"zu wenige Peilungen"}}}
      << QStringList{};
  // 6: exactly 100 % at full, 0 % at empty, in every shape.
  QTest::newRow("6 percent at full and empty")
      << none << false
      << Steps{{.arguments = {"--punkt", "--json", "--form", "stehend", "--liter", "2892.3421", "5", "28.923421"},
                .out = {"\"prozent\":100,"}},
               {.arguments = {"--punkt", "--json", "--boden", "ellipse", "--liter", "201", "2.01", "5"},
                .out = {"\"prozent\":100,"}},
               {.arguments = {"--punkt", "--json", "--form", "stehend", "--boden", "kloepper", "--liter", "0", "2",
                              "5"},
                .out = {"\"prozent\":0,"}}}
      << QStringList{};
  // 7: a task that reads moves no file; a named file that is no Tankbuch
  // is left as it is, by every task.
  QTest::newRow("7 reading a text file")
      << QByteArray("Heizöl bestellen\n") << false
      << Steps{{.arguments = {"--buch", "--buch-datei", "notes.txt"},
                .status = 1,
                .err = {"„notes.txt“", "bleibt unverändert"}},
               {.arguments = {"--prognose", "--buch-datei", "notes.txt"}, .status = 1, .err = {"„notes.txt“"}},
               {.arguments = {"--buch-tank", "K", "2", "5", "--buch-datei", "notes.txt"},
                .status = 1,
                .err = {"„notes.txt“"}}}
      << QStringList{"notes.txt"};
  QTest::newRow("7 a damaged Tankbuch at the default place")
      << none << true
      << Steps{{.arguments = {"--buch"}, .status = 1, .err = {"bleibt unverändert"}},
               {.arguments = {"--prognose"}, .status = 1, .err = {"bleibt unverändert"}}}
      << QStringList{"pegulon", "pegulon/tankbuch.sqlite"};
  QTest::newRow("7 put aside by a task that writes")
      << none << true << Steps{{.arguments = {"--buch-tank", "K", "2", "5"}, .err = {"beiseitegelegt"}}}
      << QStringList{};
  // 8: the small things.
  QTest::newRow("8 a missing folder of --buch-datei")
      << none << false
      << Steps{{.arguments = {"--buch-tank", "K", "2", "5", "--buch-datei", "fehlt/x.sqlite"},
                .status = 1,
                .err = {"den Ordner „fehlt“ gibt es nicht"}}}
      << QStringList{};
  QTest::newRow("8 a long argument, a wrong word, a huge number, 1970")
      << none << false
      << Steps{{.arguments = {"--liter", QString(10000, QLatin1Char('x')), "2", "5"},
                .status = 1,
                .err = {"„" + QString(200, QLatin1Char('x')) + "…“"},
                .absent = {QString(201, QLatin1Char('x'))}},
               {.arguments = {"--buch-tank", "K", "2", "5", "--nutzung", "Heizung"}, .status = 2, .err = {"--nutzung"}},
               {.arguments = {"--versatz", "1E+308", "--liter", "5", "2", "5"},
                .status = 1,
                .err = {"die Füllhöhe 1 · 10³⁰⁸ cm"},
                .absent = {"E+308 cm"}},
               tank,
               {.arguments = {"--buch-peilung", "100", "--zeit", "1970-01-02T00:00"}, .status = 1, .err = {"vor 1980"}},
               {.arguments = {"--buch-lieferung", "100", "--zeit", "1979-12-31"}, .status = 1, .err = {"vor 1980"}}}
      << QStringList{};
}

void AuditFaultsTest::faultsOfTheAudit()
{
  QFETCH(QByteArray, notes);
  QFETCH(bool, damagedBook);
  QFETCH(Steps, steps);
  QFETCH(QStringList, files);
  const QString notesFile = data_->filePath(QStringLiteral("notes.txt"));
  if (!notes.isEmpty()) {
    QFile file(notesFile);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(notes) == notes.size());
  }
  const QByteArray garbage(8192, 'x');
  if (damagedBook) {
    QVERIFY(QDir(data_->path()).mkpath(QStringLiteral("pegulon")));
    QFile file(DefaultBook());
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(garbage) == garbage.size());
  }
  for (const Step& step : steps)
    if (!step.redirect.isEmpty() && pegulon::test::UnderFakedClock())
      QSKIP("libfaketime's preload takes the closed standard output's descriptor");
  for (const Step& step : steps) {
    QProcess process;
    process.setProcessEnvironment(Environment());
    process.setWorkingDirectory(data_->path());
    process.start(QStringLiteral("/bin/sh"),
                  QStringList{"-c", "exec \"$0\" \"$@\" " + step.redirect, QStringLiteral(PEGULON_PROGRAM)} +
                      step.arguments);
    process.write(step.input);
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit);
    const QByteArray out = process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    const QString about = step.arguments.join(QLatin1Char(' ')).left(80) + "\nout: " + QString::fromUtf8(out) +
                          "\nerr: " + QString::fromUtf8(err).left(600);
    QVERIFY2(process.exitCode() == step.status, qPrintable(about));
    for (const QString& text : step.out)
      QVERIFY2(QString::fromUtf8(out).contains(text), qPrintable(text + " missing in\n" + about));
    for (const QString& text : step.err)
      QVERIFY2(QString::fromUtf8(err).contains(text), qPrintable(text + " missing in\n" + about));
    for (const QString& text : step.absent)
      QVERIFY2(!QString::fromUtf8(out + err).contains(text), qPrintable(text + " found in\n" + about));
    QVERIFY2(!HasControl(out) && !HasControl(err), qPrintable(about));
  }
  if (!files.isEmpty())
    QCOMPARE(Files(), files);
  if (!notes.isEmpty()) {
    QFile file(notesFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), notes);
  }
  if (damagedBook && files.contains(QStringLiteral("pegulon/tankbuch.sqlite"))) {
    QFile file(DefaultBook());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), garbage);
  }
}

QTEST_GUILESS_MAIN(AuditFaultsTest)
#include "audit_faults_test.moc"
