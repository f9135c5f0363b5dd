// SPDX-License-Identifier: GPL-3.0-or-later
// The command line as scripts meet it: the real program, without display or
// D-Bus, its output, messages and exit status.
#include "calc/cylinder_content.h"
#include "calc/full_content.h"
#include "calc/number_text.h"
#include "cli/command_line.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace pegulon;

namespace {

// The default status -1 is none of the statuses the tests expect (0, 1 and 2), so a run that
// yields no result fails their first comparison.
struct Outcome {
  int status = -1;
  QString out;
  QString err;
};

// Expects the decimal comma, as the program prints it without --punkt. QVERIFY returns from its
// function without a value and so cannot stand in a helper that returns a double; qFatal ends the
// whole test program instead of failing one test.
double Number(const QString& text)
{
  const std::optional<double> value = NumberFromText(text.toStdString());
  if (!value)
    qFatal("not a number: %s", qPrintable(text));
  return *value;
}

// The counterpart of Number: 15 significant digits at most and a decimal comma. A double a hair
// off its decimal value comes out clean: 2,01 × 100, which is 200,99999999999997, becomes "201".
QString Text(double value) { return QString::fromStdString(NumberToText(value)); }

// Line breaks count as white space too, so this takes a single row as well as a whole page of
// text. Skipping empty parts drops what the padding at the start would yield: "      0
// 0,0" gives "0" and "0,0".
QStringList Fields(const QString& line)
{
  return line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The data rows of the text chart, after its title, blank line and headings.
QList<QStringList> TextRows(const QString& chart)
{
  // Even an empty chart splits into one empty string, so removeLast has something to remove and
  // the result is an empty list. A failed run then shows up as a wrong number of rows.
  QStringList lines = chart.split(QLatin1Char('\n'));
  lines.removeLast(); // after the final newline
  QList<QStringList> rows;
  for (qsizetype i = 3; i < lines.size(); ++i)
    rows.append(Fields(lines[i]));
  return rows;
}

} // namespace

// Qt Test calls the private slots in the order declared: initTestCase first, cleanupTestCase last,
// and each test with a _data partner once for every row of it. The tests share the folder home_
// with its fixture files; most start the program anew through Run, so no state of a process passes
// from one to the next.
class CliTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void cleanupTestCase();
  void outcome_data();
  void outcome();
  void chartRows_data();
  void chartRows();
  void csvReadsBack();
  void heightRoundTrip_data();
  void heightRoundTrip();
  void pdf_data();
  void pdf();
  void pdfColumnsAligned();
  void pdfUnwritable();
  void outputUnwritable_data();
  void outputUnwritable();
  void window_data();
  void window();
  void linksNoToolkit();
  void windowProgramLinksLittle();
  void withoutWindowProgram();
  void equivalentReadings_data();
  void equivalentReadings();
  void json_data();
  void json();
  void batch_data();
  void batch();
  void batchAnswersAtOnce();
  void kloepperChart();
  void pdfToStandardOutput();
  void pdfIntoDevices();

private:
  // Any program can be run this way, so pdfinfo, pdftotext and readelf go through it too. Without
  // input the program finds its standard input at its end at once.
  Outcome Run(const QStringList& arguments, const QString& program = QStringLiteral(PEGULON_PROGRAM),
              const QByteArray& input = {});
  QProcessEnvironment Environment() const;
  // Only builds the path and creates nothing: "fehlt.csv" is asked for because no such file is
  // written. Names are taken as Latin-1, so keep them to ASCII.
  QString Fixture(const char* name) const { return home_.filePath(QString::fromLatin1(name)); }

  // Serves the programs as HOME and takes the files the tests write. It goes with the test object,
  // so nothing in it lasts beyond the run.
  QTemporaryDir home_;
};

// Must run before any row is built, since the _data functions name the charts written here. The
// config folder is the one Environment gives as XDG_CONFIG_HOME, and it must stay empty until
// cleanupTestCase looks into it.
void CliTest::initTestCase()
{
  QVERIFY(home_.isValid());
  QVERIFY(QDir(home_.path()).mkpath(QStringLiteral("config")));
  // Makers' charts as spreadsheets write them: a heading, decimal commas
  // and semicolons; or commas between point decimals, a CR at line ends.
  const auto write = [this](const char* name, const QByteArray& text) {
    QFile file(Fixture(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
  };
  // Besides the heading this holds an empty line and a blank before 1500, both of which the reader
  // has to pass over. The rows are unevenly spaced and not on one slope, so a reading taken
  // between the wrong two rows gives a different figure.
  write("hersteller.csv", "H\xc3\xb6he (cm);Inhalt (l)\n0;0\n50;400,5\n\n100; 1500\n200;3000\n");
  // No heading here, and the comma separates columns: "20,300" is 20 cm and 300 litres, not the
  // number 20,3.
  write("punkt.csv", "0,0\r\n10.5,100.25\r\n20,300\r\n");
  // The litres drop from 100 to 90 on the third line, which is the line the message must name.
  write("fallend.csv", "0;0\n10;100\n20;90\n");
  // The height 10 stands twice, so the litres at 10 cm would be ambiguous. The blank in the file
  // name checks that a path with one works as an argument.
  write("gleich hoch.csv", "0;0\n10;100\n10;200\n");
  write("kopf zweimal.csv", "Höhe;Inhalt\nHöhe;Inhalt\n0;0\n");
}

// Nothing on the command line reads or writes the settings.
void CliTest::cleanupTestCase() { QVERIFY(QDir(home_.filePath(QStringLiteral("config"))).isEmpty()); }

// Starts from the caller's environment, because PATH and the like are needed to find readelf and
// cat, and then changes only what could reach the desktop or the user's own files.
QProcessEnvironment CliTest::Environment() const
{
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Both display variables have to go: with either left in place a toolkit could still open a
  // window on the desktop of whoever runs the tests.
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  // An address that no bus answers is set instead of removing the variable, since a D-Bus client
  // without an address may look for the session bus by other means.
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
  // A toolkit started on the desktop's platform would fail without a display.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  // Two variables, because a program may look for its settings by either: XDG_CONFIG_HOME where it
  // is honoured, otherwise the .config folder below HOME.
  environment.insert(QStringLiteral("HOME"), home_.path());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
  return environment;
}

// Runs a program to its end and returns its status and both outputs, decoded as UTF-8. That
// decoding would spoil binary output, so the PDF on standard output is read without this function.
Outcome CliTest::Run(const QStringList& arguments, const QString& program, const QByteArray& input)
{
  QProcess process;
  process.setProcessEnvironment(Environment());
  process.start(program, arguments);
  process.write(input);
  // The channel closes once the input has been passed on. Without this a program that reads to the
  // end of its input would wait until the timeout.
  process.closeWriteChannel();
  // Covers a program that cannot be started, one that takes more than two minutes and one that
  // crashes; an exit code means nothing then. The caller gets the default Outcome with status -1.
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
    return {};
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

// Each row gives the arguments as a list, passed on without a shell, so quotes and blanks need no
// escaping. In these rows status 1 goes with a number, a reading or a chart file that does not
// fit, and status 2 with a command line that is put together wrongly or names unknown ends or an
// unknown form.
void CliTest::outcome_data()
{
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("out"); // the whole output, or its start when it ends without a newline
  QTest::addColumn<QString>("err"); // a part of the message

  // The diameter is typed in metres and the limit named in centimetres, the unit of the fill
  // height: 1 m gives 100 cm.
  const QString overfull = QStringLiteral("größer als der Tankdurchmesser (100 cm)");
  // The height is in cm, diameter and length in m. With a radius of 100 cm the surface lies 20 cm
  // below the middle: 100² · acos(0,2) − 20 · √9600 is about 11734,8 cm², and times 625 cm that is
  // 7334,245 litres, 37,35 % of the full circle. A tab separates the two figures.
  QTest::newRow("content") << QStringList{"--liter", "80", "2", "6,25"} << 0 << "7334,24516613695\t37,3530039052331\n"
                           << "";
  // π · 0,5² · 6 m³ is 4712,389 litres. A height equal to the diameter is still allowed; the
  // refusal starts above it.
  QTest::newRow("content, full tank") << QStringList{"--liter", "100", "1", "6"} << 0 << "4712,38898038469\t100\n"
                                      << "";
  QTest::newRow("content, empty") << QStringList{"--liter", "0", "1", "6"} << 0 << "0\t0\n"
                                  << "";
  QTest::newRow("content, overfull") << QStringList{"--liter", "101", "1", "6"} << 1 << "" << overfull;
  // 100 × 2,01 is 200,99999999999997: the height as written is the full tank.
  QTest::newRow("content, 201 in 2,01") << QStringList{"--liter", "201", "2,01", "6"} << 0 << "19038,5227196522\t100\n"
                                        << "";
  // The counterpart to the row before: the allowance that lets 201 through for 200,99999999999997
  // has to be smaller than a millionth of a centimetre.
  QTest::newRow("content, a hair above 201 in 2,01") << QStringList{"--liter", "201,000001", "2,01", "6"} << 1 << ""
                                                     << "größer als der Tankdurchmesser (201 cm)";
  // "1.000" could mean one or a thousand, so it is refused instead of being read either way.
  QTest::newRow("content, point without --punkt") << QStringList{"--liter", "1.000", "1", "6"} << 1 << ""
                                                  << "Füllhöhe H „1.000“: keine gültige Zahl";
  QTest::newRow("content, --punkt") << QStringList{"--punkt", "--liter", "80", "2", "6.25"} << 0
                                    << "7334.24516613695\t37.3530039052331\n"
                                    << "";
  // --punkt stands behind the values and still applies to them, so the options must all be
  // gathered before the first number is read.
  QTest::newRow("content, comma with --punkt") << QStringList{"--liter", "80", "2", "6,25", "--punkt"} << 1 << ""
                                               << "Tanklänge L „6,25“";
  // A minus sign followed by a digit is taken as a value, not as an option, which is why this ends
  // with status 1 and a message about the length.
  QTest::newRow("content, negative length") << QStringList{"--liter", "50", "1", "-6"} << 1 << ""
                                            << "Tanklänge L „-6“: der Wert darf nicht negativ sein";
  QTest::newRow("content, no number") << QStringList{"--liter", "80", "zwei", "6"} << 1 << ""
                                      << "Tankdurchmesser D „zwei“";
  // A height of 0 is a valid reading, a length of 0 is not. The tank has to be checked even where
  // the answer for an empty one would be 0 anyway.
  QTest::newRow("content, no length") << QStringList{"--liter", "0", "1", "0"} << 1 << ""
                                      << "Tanklänge L „0“: der Wert muss größer als 0 sein";
  QTest::newRow("content, no diameter") << QStringList{"--liter", "0", "0", "6"} << 1 << ""
                                        << "Tankdurchmesser D „0“: der Wert muss größer als 0 sein";
  QTest::newRow("chart, no diameter") << QStringList{"--peiltabelle", "0", "6"} << 1 << ""
                                      << "Tankdurchmesser D „0“: der Wert muss größer als 0 sein";
  QTest::newRow("content, missing value") << QStringList{"--liter", "80", "2"} << 2 << ""
                                          << "--liter braucht";
  // An option does not fill the place of a missing value: --punkt is recognised as such, and
  // --liter is left with two of its three.
  QTest::newRow("content, option for a value") << QStringList{"--liter", "80", "2", "--punkt"} << 2 << ""
                                               << "--liter braucht";
  QTest::newRow("content, extra value") << QStringList{"--liter", "80", "2", "6", "7"} << 2 << ""
                                        << "überzähliges Argument „7“";
  QTest::newRow("unknown option") << QStringList{"--liters", "80", "2", "6"} << 2 << ""
                                  << "unbekannte Option „--liters“";
  QTest::newRow("no task") << QStringList{"--punkt"} << 2 << ""
                           << "keine Aufgabe angegeben";
  // With no task the first thing to say is which tasks there are, not that the values are surplus.
  QTest::newRow("values without a task") << QStringList{"80", "2", "6,25"} << 2 << ""
                                         << "keine Aufgabe angegeben: --liter, --hoehe, --peiltabelle, --buch-tank";
  // Window options such as -style are accepted only where the window is to open; window_data has
  // the same arguments for that decision.
  QTest::newRow("window option with a task") << QStringList{"-style", "fusion", "--liter", "80", "2", "6,25"} << 2 << ""
                                             << "die Fensteroption „-style“ gilt nur ohne Aufgabe";
  QTest::newRow("-h") << QStringList{"-h"} << 0 << "Aufruf: pegulon"
                      << "";
  // "--" ends the options, so -1 takes the place of the height and is judged as a number.
  QTest::newRow("-- before a negative value") << QStringList{"--liter", "--", "-1", "2", "6"} << 1 << ""
                                              << "Füllhöhe H „-1“: der Wert darf nicht negativ sein";
  // The same arguments without "--" are the row "option for a value" with status 2. Here --punkt
  // is the third value, so the count is right and its content is what fails.
  QTest::newRow("-- makes an option a value") << QStringList{"--liter", "80", "2", "--", "--punkt"} << 1 << ""
                                              << "Tanklänge L „--punkt“: keine gültige Zahl";
  QTest::newRow("two tasks") << QStringList{"--liter", "1", "2", "3", "--hoehe", "1", "2", "3"} << 2 << ""
                             << "nur eine";

  // Rounded to one decimal, the decimal commas in one column, the
  // heights aligned on theirs too.
  QTest::newRow("chart") << QStringList{"--peiltabelle", "0,02", "1", "--schritt", "0,5"} << 0
                         << "Peiltabelle: Tankdurchmesser D = 0,02 m, Tanklänge L = 1 m, Flache Böden\n\n"
                            "Höhe [cm]  Inhalt [l]  Füllung [%]\n"
                            "      0           0,0          0,0\n"
                            "      0,5         0,1         19,6\n"
                            "      1           0,2         50,0\n"
                            "      1,5         0,3         80,4\n"
                            "      2           0,3        100,0\n"
                         << "";
  // The columns widen with the longest figure and the heading. The full tank holds π · 0,01² · 1
  // m³, which is 0,314 litres, and half of it is 0,157.
  QTest::newRow("chart, three decimals") << QStringList{"--peiltabelle", "0,02", "1", "--stellen", "3"} << 0
                                         << "Peiltabelle: Tankdurchmesser D = 0,02 m, Tanklänge L = 1 m, "
                                            "Flache Böden\n\n"
                                            "Höhe [cm]  Inhalt [l]  Füllung [%]\n"
                                            "        0       0,000        0,000\n"
                                            "        1       0,157       50,000\n"
                                            "        2       0,314      100,000\n"
                                         << "";
  // Every digit that reads back as the same double, never the exponent.
  QTest::newRow("chart, --punkt, CSV") << QStringList{"--peiltabelle", "0.02", "1", "--csv", "--punkt"} << 0
                                       << "Höhe [cm];Inhalt [l];Füllung [%]\n0;0;0\n"
                                          "1;0.15707963267948963;49.999999999999986\n"
                                          "2;0.3141592653589793;100\n"
                                       << "";
  // At 0,01 cm this tank holds about 0,00004 litres, a size at which number formatting tends to
  // switch to an exponent. The expected text has no newline at its end, so only the start is
  // compared.
  QTest::newRow("chart, CSV of a tiny tank") << QStringList{"--peiltabelle", "0,001", "1", "--csv", "--schritt", "0,01"}
                                             << 0 << "Höhe [cm];Inhalt [l];Füllung [%]\n0;0;0\n0,01;0,0000"
                                             << "";
  // A wrong value for --stellen is status 1; --stellen in the wrong place, as in the next row, is
  // status 2.
  QTest::newRow("chart, decimals not whole") << QStringList{"--peiltabelle", "2", "6", "--stellen", "1,5"} << 1 << ""
                                             << "--stellen „1,5“: eine ganze Zahl von 0 bis 10 erwartet";
  QTest::newRow("chart, decimals for CSV")
      << QStringList{"--peiltabelle", "2", "6", "--stellen", "2", "--csv"} << 2 << ""
      << "--stellen gilt nicht für --csv";
  QTest::newRow("chart, point without --punkt") << QStringList{"--peiltabelle", "2", "6.25"} << 1 << ""
                                                << "Tanklänge L „6.25“";
  // A step of 0 would never get past the first height, so it has to be refused before any row is
  // made.
  QTest::newRow("chart, step 0") << QStringList{"--peiltabelle", "2", "6", "--schritt", "0"} << 1 << ""
                                 << "der Wert muss größer als 0 sein";
  // 200 m are 20000 cm, and at 0,001 cm a step that would be 20 million rows. The option is also
  // written with its value attached by "=".
  QTest::newRow("chart, too many rows") << QStringList{"--peiltabelle", "200", "6", "--schritt=0,001"} << 1 << ""
                                        << "mehr als 100000 Zeilen";
  QTest::newRow("chart, missing length") << QStringList{"--peiltabelle", "2"} << 2 << ""
                                         << "--peiltabelle braucht";
  QTest::newRow("chart, missing step") << QStringList{"--peiltabelle", "2", "6", "--schritt"} << 2 << ""
                                       << "der Option --schritt fehlt der Wert S";
  QTest::newRow("chart, CSV and PDF") << QStringList{"--peiltabelle", "2", "6", "--csv", "--pdf", "x.pdf"} << 2 << ""
                                      << "schließen einander aus";
  QTest::newRow("step without chart") << QStringList{"--liter", "1", "2", "3", "--schritt", "1"} << 2 << ""
                                      << "--schritt gilt nur mit --peiltabelle";

  // The inverse of the first row: the litres printed there, put in again, give exactly the 80 cm
  // they came from.
  QTest::newRow("height") << QStringList{"--hoehe", "7334,24516613695", "2", "6,25"} << 0 << "80\n"
                          << "";
  // Half of 4712,38898038469 litres, so the answer must be half the diameter.
  QTest::newRow("height, --punkt") << QStringList{"--punkt", "--hoehe", "2356.19449019234", "1", "6"} << 0 << "50\n"
                                   << "";
  // Just 0,6 litres above the full tank. No height belongs to such a volume, so the message gives
  // the limit instead of answering with the diameter.
  QTest::newRow("height, more than full") << QStringList{"--hoehe", "4713", "1", "6"} << 1 << ""
                                          << "der volle Tank fasst nur 4712,38898038469 l";
  QTest::newRow("height, point without --punkt") << QStringList{"--hoehe", "1.000", "1", "6"} << 1 << ""
                                                 << "Menge LITER „1.000“";
  QTest::newRow("height, negative") << QStringList{"--hoehe", "-1", "1", "6"} << 1 << ""
                                    << "nicht negativ";
  QTest::newRow("height, missing value") << QStringList{"--hoehe", "1000", "1"} << 2 << ""
                                         << "--hoehe braucht";

  // Readings from the top, an offset, clamping: their errors. What they
  // compute is checked against plain readings in equivalentReadings.
  QTest::newRow("from the top, more than empty")
      << QStringList{"--von-oben", "--liter", "201", "2", "6,25"} << 1 << ""
      << "Abstand von oben H „201“ ergibt die Füllhöhe -1 cm: unter dem leeren Tank";
  // A gap of 0 leads to the full tank by way of 2,01 × 100 − 0, so the rounding that affects a
  // height of 201 must be allowed for here too.
  QTest::newRow("from the top, gap 0 of 2,01 m")
      << QStringList{"--von-oben", "--liter", "0", "2,01", "6"} << 0 << "19038,5227196522\t100\n"
      << "";
  // The answer to --hoehe is turned round as well: 5000 litres stand 60,3993192726591 cm high, and
  // 200 minus that is the distance from the top.
  QTest::newRow("from the top, height") << QStringList{"--von-oben", "--hoehe", "5000", "2", "6,25"} << 0
                                        << "139,600680727341\n"
                                        << "";
  QTest::newRow("offset no number") << QStringList{"--versatz", "drei", "--liter", "1", "2", "3"} << 1 << ""
                                    << "--versatz „drei“: keine gültige Zahl";
  QTest::newRow("offset missing") << QStringList{"--liter", "1", "2", "3", "--versatz"} << 2 << ""
                                  << "der Option --versatz fehlt der Wert CM";
  QTest::newRow("negative without clamping") << QStringList{"--liter", "-1", "2", "6"} << 1 << ""
                                             << "Füllhöhe H „-1“: der Wert darf nicht negativ sein";
  // Clamping forgives a reading only near the tank. At 210,1 cm, 10,1 above the top, it is
  // refused, while equivalentReadings_data has 209,9 taken as 200.
  QTest::newRow("clamped, too high") << QStringList{"--begrenzen", "--liter", "210,1", "2", "6,25"} << 1 << ""
                                     << "größer als der Tankdurchmesser (200 cm), auch mit --begrenzen";
  // The same limit at the lower end: -10,1 is refused and -9,9 is taken as 0.
  QTest::newRow("clamped, too low") << QStringList{"--begrenzen", "--liter", "-10,1", "2", "6,25"} << 1 << ""
                                    << "Füllhöhe H „-10,1“: unter dem leeren Tank, auch mit "
                                       "--begrenzen";
  QTest::newRow("clamping a volume") << QStringList{"--begrenzen", "--hoehe", "1", "2", "3"} << 2 << ""
                                     << "--begrenzen gilt nur mit --liter";
  QTest::newRow("from the top for a chart") << QStringList{"--von-oben", "--peiltabelle", "2", "3"} << 2 << ""
                                            << "--von-oben gilt nur mit --liter, --hoehe, --buch-peilung oder --mqtt";
  // With --json a script reading only standard output still gets the error, as an object, while
  // the message goes to standard error as usual. This holds even when --json itself is what does
  // not belong.
  QTest::newRow("JSON for a chart")
      << QStringList{"--json", "--peiltabelle", "2", "3"} << 2
      << "{\"fehler\":\"--json gilt nur mit --liter, --hoehe, --buch, --prognose oder --buch-kalibrierung\"}\n"
      << "--json gilt nur mit --liter, --hoehe, --buch, --prognose oder --buch-kalibrierung";

  // The ends.
  QTest::newRow("Klöpper") << QStringList{"--boden", "kloepper", "--liter", "80", "1,6", "3,75"} << 0
                           << "3551,90598568785\t50\n"
                           << "";
  // Takes the 3551,90598568785 litres of the row above back to the 80 cm they were computed from.
  QTest::newRow("Klöpper, height") << QStringList{"--boden", "kloepper", "--hoehe", "3551,90598568785", "1,6", "3,75"}
                                   << 0 << "80\n"
                                   << "";
  // The limit is twice the 3551,90598568785 litres at half the diameter, so the ends are counted
  // in the full tank as well.
  QTest::newRow("Klöpper, more than full")
      << QStringList{"--boden", "kloepper", "--hoehe", "7200", "1,6", "3,75"} << 1 << ""
      << "Menge LITER „7200“: der volle Tank fasst nur 7103,8119713757 l";
  QTest::newRow("unknown ends") << QStringList{"--liter", "1", "2", "3", "--boden", "gewölbt"} << 2 << ""
                                << "unbekannter Boden „gewölbt“, möglich sind flach, kloepper, korbbogen, halbkugel, "
                                   "ellipse und F:K";
  // The two figures are parsed, but no end can be built from them. The expected text stops after
  // the colon, so the wording of the reason is left open.
  QTest::newRow("impossible knuckle") << QStringList{"--boden", "1:5", "--liter", "1", "2", "3"} << 2 << ""
                                      << "--boden „1:5“: ";
  // Each end is about 0,31 m deep at a diameter of 1,6 m, so the two alone need more than the 0,6
  // m given. The length includes the ends.
  QTest::newRow("shorter than its ends") << QStringList{"--boden", "kloepper", "--peiltabelle", "1,6", "0,6"} << 1 << ""
                                         << "Tanklänge L „0,6“: kürzer als die beiden Böden, die mindestens "
                                            "0,620077520544464 m lang sind";

  // The maker's chart.
  const QString maker = Fixture("hersteller.csv");
  // 75 lies midway between the rows at 50 and 100 cm: 400,5 + (1500 − 400,5) / 2 = 950,25 litres.
  // The percentage is taken of the last row: 950,25 / 3000 = 31,675 %.
  QTest::newRow("maker, between rows") << QStringList{"--tabelle", maker, "--liter", "75"} << 0 << "950,25\t31,675\n"
                                       << "";
  QTest::newRow("maker, on a row") << QStringList{"--tabelle", maker, "--liter", "50"} << 0 << "400,5\t13,35\n"
                                   << "";
  QTest::newRow("maker, inverse") << QStringList{"--tabelle", maker, "--hoehe", "950,25"} << 0 << "75\n"
                                  << "";
  // The last row holds 300 litres, so 100,25 are 33,4166666666667 %. --punkt governs the argument
  // and the answer.
  QTest::newRow("maker, point decimals") << QStringList{"--tabelle", Fixture("punkt.csv"), "--punkt", "--liter", "10.5"}
                                         << 0 << "100.25\t33.4166666666667\n"
                                         << "";
  // With a maker's chart --peiltabelle takes no diameter or length. The chart has no row at 150
  // cm: 2250 litres are the middle between 1500 and 3000.
  QTest::newRow("maker, re-sampled") << QStringList{"--tabelle", maker, "--peiltabelle", "--schritt", "50"} << 0
                                     << "Peiltabelle: Tabelle des Herstellers „" + maker +
                                            "“\n\n"
                                            "Höhe [cm]  Inhalt [l]  Füllung [%]\n"
                                            "        0         0,0          0,0\n"
                                            "       50       400,5         13,4\n"
                                            "      100      1500,0         50,0\n"
                                            "      150      2250,0         75,0\n"
                                            "      200      3000,0        100,0\n"
                                     << "";
  // Half a centimetre past the last row is refused; the chart is not continued beyond what it
  // lists.
  QTest::newRow("maker, above") << QStringList{"--tabelle", maker, "--liter", "200,5"} << 1 << ""
                                << "höher als die letzte Zeile der Tabelle (200 cm)";
  QTest::newRow("maker, more than full") << QStringList{"--tabelle", maker, "--hoehe", "3001"} << 1 << ""
                                         << "der volle Tank fasst nach der Tabelle nur 3000 l";
  QTest::newRow("maker, falling") << QStringList{"--tabelle", Fixture("fallend.csv"), "--liter", "1"} << 1 << ""
                                  << "Zeile 3: der Inhalt fällt gegenüber der Zeile davor";
  QTest::newRow("maker, not rising") << QStringList{"--tabelle", Fixture("gleich hoch.csv"), "--liter", "1"} << 1 << ""
                                     << "Zeile 3: die Höhe steigt nicht gegenüber der Zeile davor";
  QTest::newRow("maker, heading twice") << QStringList{"--tabelle", Fixture("kopf zweimal.csv"), "--liter", "1"} << 1
                                        << ""
                                        << "Zeile 2: die Höhe „Höhe“ ist keine Zahl";
  // Tells a missing file from one that cannot be understood: the reason follows the general
  // message.
  QTest::newRow("maker, missing") << QStringList{"--tabelle", Fixture("fehlt.csv"), "--liter", "1"} << 1 << ""
                                  << "die Datei lässt sich nicht lesen: die Datei existiert nicht";
  // Beside --tabelle the task takes the reading alone, so the "2" that would be a diameter is the
  // first surplus argument.
  QTest::newRow("maker, with D and L") << QStringList{"--tabelle", maker, "--liter", "1", "2", "3"} << 2 << ""
                                       << "überzähliges Argument „2“";
  QTest::newRow("maker and ends") << QStringList{"--tabelle", maker, "--boden", "kloepper", "--liter", "1"} << 2 << ""
                                  << "--boden und --tabelle schließen einander aus";

  // The forms, and tanks linked at one level.
  QTest::newRow("upright Klöpper") << QStringList{"--form",  "stehend", "--boden", "kloepper",
                                                  "--liter", "120",     "1,6",     "2,5"}
                                   << 0 << "2194,73795933706\t47,8100395153557\n"
                                   << "";
  // Undoes the row above: the litres at 120 cm in the upright tank lead back to 120.
  QTest::newRow("upright Klöpper, height")
      << QStringList{"--form", "stehend", "--boden", "kloepper", "--hoehe", "2194,73795933706", "1,6", "2,5"} << 0
      << "120\n"
      << "";
  // For an upright tank the limit is its height of 2,5 m, not the diameter, and the message says
  // Tankhöhe accordingly.
  QTest::newRow("upright, overfull") << QStringList{"--form", "stehend", "--liter", "251", "1,6", "2,5"} << 1 << ""
                                     << "Füllhöhe H „251“: größer als die Tankhöhe (250 cm)";
  // A hemisphere is as deep as its radius, here 1 m, so two of them need 2 m and do not fit into
  // 1,5.
  QTest::newRow("upright, shorter than its ends")
      << QStringList{"--form", "stehend", "--boden", "halbkugel", "--liter", "1", "2", "1,5"} << 1 << ""
      << "Tankhöhe L „1,5“: kürzer als die beiden Böden, die mindestens 2 m lang sind";
  QTest::newRow("upright, missing height") << QStringList{"--form", "stehend", "--liter", "1", "2"} << 2 << ""
                                           << "--liter braucht Füllhöhe H und Tankdurchmesser D und Tankhöhe L";
  // A sphere needs only its diameter. With H = 0,8 m and r = 1 m the cap is π · H² · (3r − H) / 3
  // = 1,474454 m³, which is 35,2 % of the full 4188,79 litres.
  QTest::newRow("sphere") << QStringList{"--form", "kugel", "--liter", "80", "2"} << 0 << "1474,45415208481\t35,2\n"
                          << "";
  QTest::newRow("sphere, height") << QStringList{"--form", "kugel", "--hoehe", "1474,45415208481", "2"} << 0 << "80\n"
                                  << "";
  QTest::newRow("sphere, chart") << QStringList{"--form", "kugel", "--peiltabelle", "2", "--schritt", "100"} << 0
                                 << "Peiltabelle: Kugeltank, Tankdurchmesser D = 2 m\n\n"
                                    "Höhe [cm]  Inhalt [l]  Füllung [%]\n"
                                    "        0         0,0          0,0\n"
                                    "      100      2094,4         50,0\n"
                                    "      200      4188,8        100,0\n"
                                 << "";
  // The third figure has no meaning for a sphere and is reported instead of being passed over.
  QTest::newRow("sphere, with a length") << QStringList{"--form", "kugel", "--liter", "80", "2", "3"} << 2 << ""
                                         << "überzähliges Argument „3“";
  // Even "flach", the ends used when none are named, is refused: it is the option that does not
  // suit a sphere, not its value.
  QTest::newRow("sphere, with ends") << QStringList{"--form", "kugel", "--boden", "flach", "--liter", "80", "2"} << 2
                                     << ""
                                     << "--boden gilt nicht für --form kugel";
  // The names of the forms are matched by case, so a capital letter is enough to make one unknown.
  QTest::newRow("unknown form") << QStringList{"--form", "Stehend", "--liter", "1", "2", "3"} << 2 << ""
                                << "unbekannte Form „Stehend“, möglich sind liegend, stehend und kugel";
  QTest::newRow("form and maker") << QStringList{"--tabelle", maker, "--form", "stehend", "--liter", "1"} << 2 << ""
                                  << "--form und --tabelle schließen einander aus";
  // Linked tanks stand at one level, so the litres double, 2 × 7334,24516613695, and the
  // percentage stays that of one tank.
  QTest::newRow("linked") << QStringList{"--anzahl", "2", "--liter", "80", "2", "6,25"} << 0
                          << "14668,4903322739\t37,3530039052331\n"
                          << "";
  QTest::newRow("linked, maker") << QStringList{"--anzahl", "3", "--tabelle", maker, "--liter", "75"} << 0
                                 << "2850,75\t31,675\n"
                                 << "";
  // The volume is shared out first: 2850,75 / 3 = 950,25 litres in each tank, which the maker's
  // chart places at 75 cm.
  QTest::newRow("linked, maker, height") << QStringList{"--anzahl", "3", "--tabelle", maker, "--hoehe", "2850,75"} << 0
                                         << "75\n"
                                         << "";
  // The limit named is that of all three tanks together, 3 × 3000 litres.
  QTest::newRow("linked, maker, more than full")
      << QStringList{"--anzahl", "3", "--tabelle", maker, "--hoehe", "9001"} << 1 << ""
      << "der volle Tank fasst nach der Tabelle nur 9000 l";
  // The count appears in the title and in the litres, here 2 × 4188,8 = 8377,6; heights and
  // percentages are those of a single tank.
  QTest::newRow("linked, chart") << QStringList{"--anzahl",      "2", "--form",    "kugel",
                                                "--peiltabelle", "2", "--schritt", "200"}
                                 << 0
                                 << "Peiltabelle: Kugeltank, Tankdurchmesser D = 2 m, 2 verbundene Tanks\n\n"
                                    "Höhe [cm]  Inhalt [l]  Füllung [%]\n"
                                    "        0         0,0          0,0\n"
                                    "      200      8377,6        100,0\n"
                                 << "";
  // 0 and 21 are the first whole numbers outside the range on either side; the other two are a
  // fraction and a word. All four get the same message with the text as typed.
  for (const char* count : {"0", "21", "1,5", "zwei"})
    QTest::addRow("linked, %s", count)
        << QStringList{"--anzahl", count, "--liter", "80", "2", "6,25"} << 1 << ""
        << QStringLiteral("--anzahl „%1“: eine ganze Zahl von 1 bis 20 erwartet").arg(QString::fromUtf8(count));
  // The chart needs the check as well: it takes its tank by another task than the rows above.
  QTest::newRow("linked, chart of 21") << QStringList{"--anzahl", "21", "--peiltabelle", "2", "6,25"} << 1 << ""
                                       << "--anzahl „21“: eine ganze Zahl";

  QTest::newRow("help") << QStringList{"--help"} << 0 << "Aufruf: pegulon"
                        << "";
  // --help turns a complete, valid task into a request for the help, wherever it stands.
  QTest::newRow("help wins") << QStringList{"--liter", "80", "2", "6,25", "--help"} << 0 << "Aufruf: pegulon"
                             << "";
  // The version comes from the build as a string literal, which the compiler joins with its
  // neighbours, so this row needs no change for a new version.
  QTest::newRow("version") << QStringList{"--version"} << 0
                           << QStringLiteral("pegulon " PEGULON_VERSION "\nLizenz GPLv3+") << "";
}

// Starts the program once for each row and compares the status first, then standard output, then
// the message.
void CliTest::outcome()
{
  QFETCH(QStringList, arguments);
  QFETCH(int, status);
  QFETCH(QString, out);
  QFETCH(QString, err);
  const Outcome outcome = Run(arguments);
  QCOMPARE(outcome.status, status);
  // A final newline in the expected text means all of it must match; without one it is only the
  // beginning, as for the long help. An empty text needs the exact comparison, since every output
  // starts with the empty string.
  if (out.endsWith(QLatin1Char('\n')) || out.isEmpty())
    QCOMPARE(outcome.out, out);
  else
    QVERIFY2(outcome.out.startsWith(out), qPrintable(outcome.out));
  // An empty expectation demands silence on standard error. Looking for an empty part would
  // succeed with any message.
  if (err.isEmpty()) {
    QCOMPARE(outcome.err, QString());
  } else {
    // Each message names the program first, so it can be told apart in the log of a script that
    // runs several.
    QVERIFY2(outcome.err.startsWith(QStringLiteral("pegulon: ")), qPrintable(outcome.err));
    QVERIFY2(outcome.err.contains(err), qPrintable(outcome.err));
  }
}

// The tanks are picked for heights where counting in steps and converting metres to centimetres
// suffer from rounding.
void CliTest::chartRows_data()
{
  QTest::addColumn<QString>("D");
  QTest::addColumn<QString>("L");
  QTest::addColumn<QString>("step");
  QTest::newRow("3 x 10, tenths") << "3"
                                  << "10"
                                  << "0,1";
  // 50 cm in steps of 3 make 16 whole steps to 48 and then a shorter one to 50, so 18 rows with
  // the one at 0.
  QTest::newRow("step does not divide") << "0,5"
                                        << "2"
                                        << "3";
  // 201 cm is more than a diameter of 2,01 m in double precision.
  QTest::newRow("2,01 m") << "2,01"
                          << "6"
                          << "1";
  // No fill height in double precision equals 1001 mm exactly.
  QTest::newRow("1,001 m") << "1,001"
                           << "1"
                           << "0,7";
  // 1 cm in steps of 0,001 cm: 1001 rows whose heights would drift if they were found by adding up
  // the step.
  QTest::newRow("hundredths of a millimetre") << "0,01"
                                              << "1"
                                              << "0,001";
}

// Every row is what the window computes for its height, to the last bit in
// the CSV; the last is the full tank; the text has the same rows.
void CliTest::chartRows()
{
  QFETCH(QString, D);
  QFETCH(QString, L);
  QFETCH(QString, step);
  // The same arguments serve both runs, with and without --csv, so the two charts describe one
  // tank with one step.
  const QStringList tank{"--peiltabelle", D, L, "--schritt", step};
  const Outcome csv = Run(tank + QStringList{"--csv"});
  QCOMPARE(csv.status, 0);
  QCOMPARE(csv.err, QString());
  QStringList lines = csv.out.split(QLatin1Char('\n'));
  QCOMPARE(lines.takeFirst(), QStringLiteral("Höhe [cm];Inhalt [l];Füllung [%]"));
  QCOMPARE(lines.takeLast(), QString()); // after the final newline
  const double diameter = Number(D);
  const double length = Number(L);
  const double stepValue = Number(step);
  // One row for each step begun and one for height 0: 50 / 3 is 16,67, rounded up to 17, so 18
  // rows. Where the step divides the diameter, as 0,7 does 100,1 cm 143 times, a quotient a hair
  // above the whole number would count a row too many; taking off 1e-9 prevents that.
  QCOMPARE(lines.size(), static_cast<qsizetype>(std::ceil(diameter * 100.0 / stepValue - 1e-9)) + 1);

  // Leaves out the last row, which is the full tank and is checked by itself below. The row at
  // height 0 is included and must count as partial.
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
    const QStringList cells = lines[i].split(QLatin1Char(';'));
    QCOMPARE(cells.size(), 3);
    // The height is the row number times the step, rounded once, not a sum that gathers an error
    // with each row.
    QCOMPARE(cells[0], Text(static_cast<double>(i) * stepValue));
    // Computed from the height as printed, because that is the number someone reading the chart
    // would type in again.
    const ContentResult result = CylinderContent(Number(cells[0]), diameter, length);
    QCOMPARE(result.kind, ContentKind::Partial);
    QCOMPARE(Number(cells[1]), result.litres);
    QCOMPARE(Number(cells[2]), result.percent);
  }
  // The chart ends at the diameter even when the step leads past it: after 45 and 48 comes 50, not
  // 51.
  const QStringList last = lines.last().split(QLatin1Char(';'));
  QCOMPARE(last[0], Text(diameter * 100.0));
  const double radius = diameter / 2.0;
  // A reckoning of its own, without the code under test. Its π has 15 digits and is off by about
  // one part in 10^15, well within the tolerance of one part in 10^13.
  const double full = 3.14159265358979 * radius * radius * length * 1000.0;
  QVERIFY2(std::fabs(Number(last[1]) - full) <= full * 1e-13, qPrintable(last[1]));
  QCOMPARE(last[2], QStringLiteral("100"));

  const Outcome text = Run(tank);
  QCOMPARE(text.status, 0);
  const QList<QStringList> rows = TextRows(text.out);
  QCOMPARE(rows.size(), lines.size());
  // Row by row the heights must be the same text, while the litres may differ by half of the one
  // decimal that the text chart shows: 0,157 is printed as 0,2.
  for (qsizetype i = 0; i < rows.size(); ++i) {
    QCOMPARE(rows[i][0], lines[i].split(QLatin1Char(';'))[0]);
    QVERIFY2(std::fabs(Number(rows[i][1]) - Number(lines[i].split(QLatin1Char(';'))[1])) <= 0.05,
             qPrintable(rows[i].join(QLatin1Char(' '))));
  }
}

// The chart's CSV is a maker's chart that --tabelle reads back: the same
// rows again, and a reading between two rows on the line between them.
void CliTest::csvReadsBack()
{
  const QString file = home_.filePath(QStringLiteral("tank.csv"));
  // Once with decimal commas, once with points. The second pass overwrites the file of the first.
  for (const QStringList& options : {QStringList{}, QStringList{"--punkt"}}) {
    const bool point = !options.isEmpty();
    // The arguments have to follow --punkt as well, or the program would refuse them before
    // writing a chart.
    const QStringList tank{"--peiltabelle", point ? "1.5" : "1,5", "4", "--schritt", point ? "2.5" : "2,5"};
    const Outcome csv = Run(tank + options + QStringList{"--csv", file});
    QCOMPARE(csv.status, 0);
    // With a file named after --csv the chart goes there, and standard output stays empty.
    QCOMPARE(csv.out, QString());
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString chart = QString::fromUtf8(written.readAll());
    QCOMPARE(chart.count(QLatin1Char('\n')), 62); // the heading, 0 to 150 cm in 61 rows
    // Without --punkt in both passes, so the reader has to recognise the decimal points from the
    // file itself. What it prints has commas again, which is why the first chart is converted
    // before the comparison.
    const Outcome again = Run(QStringList{"--tabelle", file, "--peiltabelle", "--csv", "--schritt", "2,5"});
    QCOMPARE(again.status, 0);
    QCOMPARE(again.err, QString());
    // Heights and litres to the bit; the percent, now litres over the full
    // litres, to the last digits.
    const QStringList before =
        (point ? QString(chart).replace(QLatin1Char('.'), QLatin1Char(',')) : chart).split(QLatin1Char('\n'));
    const QStringList after = again.out.split(QLatin1Char('\n'));
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after[0], before[0]);
    // Starts behind the heading and stops before the empty string that follows the last newline.
    for (qsizetype i = 1; i + 1 < after.size(); ++i) {
      const QStringList was = before[i].split(QLatin1Char(';'));
      const QStringList is = after[i].split(QLatin1Char(';'));
      QCOMPARE(is.mid(0, 2), was.mid(0, 2));
      QVERIFY2(std::fabs(Number(is[2]) - Number(was[2])) <= 1e-12, qPrintable(after[i]));
    }

    // The rows on either side of 6 cm. It lies (6 − 5) / 2,5 = 0,4 of the way up, so the reading
    // must be on the straight line between them and not the somewhat different content the tank's
    // formula gives for 6 cm.
    const double below = CylinderContent(5.0, 1.5, 4.0).litres;
    const double above = CylinderContent(7.5, 1.5, 4.0).litres;
    const Outcome between = Run({"--tabelle", file, "--liter", "6"});
    QCOMPARE(between.status, 0);
    const double litres = Number(between.out.split(QLatin1Char('\t')).first());
    QVERIFY2(std::fabs(litres - (below + (above - below) * 0.4)) <= 1e-9 * above, qPrintable(between.out));
  }
}

// A row gives either a height, whose litres the test fetches itself, or the litres directly, and
// leaves the other empty.
void CliTest::heightRoundTrip_data()
{
  QTest::addColumn<QString>("D");
  QTest::addColumn<QString>("L");
  QTest::addColumn<QString>("height"); // litres from this height, or
  QTest::addColumn<QString>("litres"); // these litres
  QTest::addColumn<QString>("shown");  // the height expected instead of a round trip
  // The defaults leave litres and shown empty, so a row that names only a height is a plain round
  // trip.
  const auto row = [](const char* name, const char* D, const char* L, const char* height, const QString& litres = {},
                      const char* shown = "") { QTest::newRow(name) << D << L << height << litres << shown; };
  // FullContent may yield no value; it is dereferenced unchecked, so pass only a tank that has a
  // full content.
  const auto full = [](double D, double L) { return Text(*FullContent(D, L)); };

  row("empty", "3", "10", "0");
  row("tenth of a millimetre", "3", "10", "0,01");
  row("tenth of a millimetre, small tank", "0,5", "1", "0,01");
  row("a tenth of a millimetre higher", "2,5", "7", "123,45");
  row("worked example", "2", "6,25", "80");
  row("half full", "1", "6", "50");
  row("tenth of a millimetre below full", "3", "10", "299,99");
  row("full", "3", "10", "300");
  // The dip chart's last row: 201 and 100,1, which the window takes as more
  // than the diameter, and no height below computes the full litres.
  row("full, 2,01 m", "2,01", "6", "", full(2.01, 6.0), "201");
  row("full, 1,001 m", "1,001", "1", "", full(1.001, 1.0), "100,1");
  // Litres typed by hand need not be the content of any height with few digits, so the height
  // found has to carry all the digits needed to get them back.
  row("typed litres", "3", "10", "", "1000");
  row("typed litres, many digits", "2", "6,25", "", "12345,6789012345");
  row("a glass", "1", "2", "", "0,2");
}

// The height found computes the litres again, to 14 significant digits.
void CliTest::heightRoundTrip()
{
  // A local copy of the row, which is why litres may be filled in below.
  QFETCH(QString, D);
  QFETCH(QString, L);
  QFETCH(QString, height);
  QFETCH(QString, litres);
  QFETCH(QString, shown);
  // The litres come from the program's own output, with the 15 digits a user would copy, not from
  // the unrounded value.
  if (litres.isEmpty()) {
    const Outcome content = Run({"--liter", height, D, L});
    QCOMPARE(content.status, 0);
    litres = content.out.split(QLatin1Char('\t')).first();
  }
  const Outcome found = Run({"--hoehe", litres, D, L});
  QCOMPARE(found.status, 0);
  QCOMPARE(found.err, QString());
  QVERIFY(found.out.endsWith(QLatin1Char('\n')));
  const QString foundHeight = found.out.trimmed();
  // For a full tank the answer is fixed by the chart's last row and compared as text; computing
  // back from it is left out.
  if (!shown.isEmpty()) {
    QCOMPARE(foundHeight, shown);
    return;
  }
  const Outcome back = Run({"--liter", foundHeight, D, L});
  QCOMPARE(back.status, 0);
  const double wanted = Number(litres);
  const double got = Number(back.out.split(QLatin1Char('\t')).first());
  // Half a unit in the 14th significant digit. For 7334,245 the logarithm is 3,87, rounded down to
  // 3, so the unit is 10^(3 − 13) = 1e-10 and the tolerance 5e-11. Zero has no leading digit to
  // count from and must come back exactly.
  const double tolerance = wanted == 0.0 ? 0.0 : std::pow(10.0, std::floor(std::log10(wanted)) - 13.0) / 2.0;
  QVERIFY2(std::fabs(got - wanted) <= tolerance, qPrintable(foundHeight + QStringLiteral(" gives ") + back.out));
  // Agreement in litres alone could hide a wrong height close to the bottom or the top, where a
  // small change of height hardly changes the content.
  if (!height.isEmpty())
    QVERIFY2(std::fabs(Number(foundHeight) - Number(height)) <= 1e-6, qPrintable(foundHeight));
}

void CliTest::pdf_data()
{
  QTest::addColumn<QStringList>("tank");
  QTest::addColumn<QString>("tankText");
  QTest::addColumn<int>("rows");
  QTest::addColumn<int>("expectedPages"); // 0: more than one
  // 50 cm in steps of 1 cm, with the row at 0, give 51 rows.
  QTest::newRow("one page") << QStringList{"0,5", "2"} << "Tankdurchmesser D = 0,5 m, Tanklänge L = 2 m" << 51 << 1;
  // The option for the ends stands behind the values; pdf() puts the list in the middle of a
  // longer command line.
  QTest::newRow("dished 1,6 m, one sheet") << QStringList{"1,6", "3,75", "--boden", "kloepper"}
                                           << "Tankdurchmesser D = 1,6 m, Tanklänge L = 3,75 m" << 161 << 1;
  QTest::newRow("2 m, one sheet") << QStringList{"2", "6,25"} << "Tankdurchmesser D = 2 m, Tanklänge L = 6,25 m" << 201
                                  << 1;
  // 300 cm in steps of 0,1 cm make 3001 rows, too many for one sheet, so numbering and the spread
  // over pages are tested here.
  QTest::newRow("many pages") << QStringList{"3", "10", "--schritt", "0,1"}
                              << "Tankdurchmesser D = 3 m, Tanklänge L = 10 m" << 3001 << 0;
}

// Every row of the chart on A4 pages, each page with title, tank and number.
void CliTest::pdf()
{
  // Writes the PDF, then has pdfinfo and pdftotext read it back, so what is checked is what other
  // programs find in the file.
  QFETCH(QStringList, tank);
  QFETCH(QString, tankText);
  QFETCH(int, rows);
  QFETCH(int, expectedPages);
  // Named after the row, so each has a file of its own, again with blanks in the name.
  const QString file = home_.filePath(QStringLiteral("Peiltabelle %1.pdf").arg(QTest::currentDataTag()));
  const Outcome written = Run(QStringList{"--peiltabelle"} + tank + QStringList{"--pdf", file});
  QCOMPARE(written.status, 0);
  QCOMPARE(written.out, QString());
  QCOMPARE(written.err, QString());

  const Outcome info = Run({file}, QStringLiteral(PDFINFO));
  QCOMPARE(info.status, 0);
  QVERIFY2(info.out.contains(QRegularExpression(QStringLiteral("Page size:.*\\(A4\\)"))), qPrintable(info.out));
  const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.out);
  QVERIFY(pages.hasMatch());
  const int pageCount = pages.captured(1).toInt();
  if (expectedPages > 0)
    QCOMPARE(pageCount, expectedPages);
  else
    QVERIFY(pageCount > 1);

  // -layout keeps the cells of a row side by side on one line; "-" sends the text to standard
  // output.
  const Outcome text = Run({"-layout", file, "-"}, QStringLiteral(PDFTOTEXT));
  QCOMPARE(text.status, 0);
  // pdftotext ends each page with a form feed, so the part behind the last one is empty and must
  // not count as a page.
  const QStringList pageTexts = text.out.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
  QCOMPARE(pageTexts.size(), pageCount);
  for (int page = 0; page < pageCount; ++page) {
    QVERIFY(pageTexts[page].contains(QStringLiteral("Peiltabelle")));
    QVERIFY(pageTexts[page].contains(tankText));
    QVERIFY(pageTexts[page].contains(QStringLiteral("Seite %1 von %2").arg(page + 1).arg(pageCount)));
  }
  // The rows as the text chart has them, each litre figure on the pages.
  const QList<QStringList> chart = TextRows(Run(QStringList{"--peiltabelle"} + tank).out);
  QCOMPARE(chart.size(), rows);
  // Each row on one page, its cells side by side; every page about as full
  // as the first.
  std::vector<int> onPage(static_cast<std::size_t>(pageCount), 0);
  for (int page = 0; page < pageCount; ++page) {
    // With all white space reduced to single blanks, a row is found whatever the gaps between
    // columns. The blanks around it keep the row "1 5,2 0,1" from being found inside "11 5,2 0,1".
    const QString printed = QLatin1Char(' ') + Fields(pageTexts[page]).join(QLatin1Char(' ')) + QLatin1Char(' ');
    for (const QStringList& row : chart)
      onPage[static_cast<std::size_t>(page)] +=
          printed.contains(QLatin1Char(' ') + row.join(QLatin1Char(' ')) + QLatin1Char(' ')) ? 1 : 0;
  }
  int seen = 0;
  for (const int count : onPage) {
    // Counts for the last page too: it may have at most one row fewer than the first, so the rows
    // have to be shared out evenly and not leave a short page at the end.
    QVERIFY2(count >= onPage.front() - 1, qPrintable(QString::number(count)));
    seen += count;
  }
  // A row that is missing, or split between two pages, makes the sum too small; one repeated on a
  // further page makes it too large.
  QCOMPARE(seen, rows);
  // Looks at the raw text, with the white space as pdftotext gave it, for one complete row in the
  // order height, litres, percent.
  QVERIFY(text.out.contains(QRegularExpression(QStringLiteral("\\b") + QRegularExpression::escape(chart[7][0]) +
                                               QStringLiteral("\\s+") + QRegularExpression::escape(chart[7][1]) +
                                               QStringLiteral("\\s+") + QRegularExpression::escape(chart[7][2]))));
}

// The cells of a column end where their decimal separators stand in line,
// whatever their digits: "11" is kerned narrower than "10", and a cell
// placed by a width that forgot it would end elsewhere.
void CliTest::pdfColumnsAligned()
{
  const QString file = home_.filePath(QStringLiteral("Peiltabelle ausgerichtet.pdf"));
  QCOMPARE(Run({"--peiltabelle", "2", "6,25", "--pdf", file}).status, 0);
  // With -bbox pdftotext prints each word with the coordinates of its box, so edges can be
  // compared that plain text does not show.
  const Outcome boxes = Run({"-bbox", file, "-"}, QStringLiteral(PDFTOTEXT));
  QCOMPARE(boxes.status, 0);
  const QRegularExpression word(
      QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
  // Below 0 means that the reading is outside a table. Only what follows a heading and lies
  // beneath it counts, which keeps the figures of the title out.
  double tableTop = -1.0;
  int columns = 0;
  QSet<QString> rightEdges;
  QMap<QString, double> leftOf;
  for (const QRegularExpressionMatch& match : word.globalMatch(boxes.out)) {
    const QString text = match.captured(4);
    // Each block of columns on the page starts with this heading and has three columns, so the
    // number of columns follows from the layout itself.
    if (text == QStringLiteral("Höhe")) {
      tableTop = match.captured(2).toDouble();
      columns += 3;
    } else if (text == QStringLiteral("Seite")) { // the page's number follows, below its table
      tableTop = -1.0;
    } else if (tableTop >= 0.0 && match.captured(2).toDouble() > tableTop &&
               text.contains(QRegularExpression(QStringLiteral("^[0-9]+(,[0-9])?$")))) {
      // Rounded to two decimals and kept as text, so equal edges fall together in the set whatever
      // their last bits.
      rightEdges.insert(QString::number(match.captured(3).toDouble(), 'f', 2));
      // Whole numbers are heights only, as litres and percent have a decimal, so "10" and "11" are
      // found in the height column.
      leftOf.insert(text, match.captured(1).toDouble());
    }
  }
  QVERIFY(columns > 0);
  // As many different right edges as columns: a single cell out of line would add one more.
  QCOMPARE(rightEdges.size(), columns);
  // Both end at the same edge, so the narrower "11" has to begin further right. With a font that
  // does not kern it the alignment would hold even for widths measured wrongly.
  QVERIFY2(leftOf.value(QStringLiteral("11")) > leftOf.value(QStringLiteral("10")),
           "the font kerns 11: else this test shows nothing");
}

// The folder in the path does not exist and must not be created: the program reports the failure
// and leaves nothing behind.
void CliTest::pdfUnwritable()
{
  const QString file = home_.filePath(QStringLiteral("no such folder/chart.pdf"));
  const Outcome outcome = Run({"--peiltabelle", "1", "2", "--pdf", file});
  QCOMPARE(outcome.status, 1);
  QCOMPARE(outcome.out, QString());
  QVERIFY2(outcome.err.contains(QStringLiteral("lässt sich nicht schreiben")), qPrintable(outcome.err));
  QVERIFY(!QFile::exists(file));
}

void CliTest::outputUnwritable_data()
{
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("stdoutFile"); // where standard output goes, or nowhere special
  QTest::addColumn<QString>("err");
  QTest::newRow("CSV into a missing folder")
      << QStringList{"--peiltabelle", "1", "2", "--csv", "/nonexistent/tank.csv"} << QString()
      << "pegulon: --csv „/nonexistent/tank.csv“: die Datei lässt sich nicht schreiben: der Ordner existiert nicht\n";
  // Linux lets /dev/full be opened and then refuses each write for lack of space, so the error
  // appears only on writing or closing.
  QTest::newRow("text onto a full disk") << QStringList{"--peiltabelle", "1", "2", "--text", "/dev/full"} << QString()
                                         << "pegulon: --text „/dev/full“: die Datei lässt sich nicht schreiben: kein "
                                            "Platz mehr auf dem Gerät\n";
  // Here standard output itself is the full device, so the message names no option and no path.
  QTest::newRow("content onto a full disk")
      << QStringList{"--liter", "80", "2", "6,25"} << "/dev/full"
      << "pegulon: die Ausgabe lässt sich nicht schreiben: kein Platz mehr auf dem Gerät\n";
  // In a batch the answers are written as they come, by another path than a single answer, and a
  // failure must surface there too.
  QTest::newRow("batch onto a full disk")
      << QStringList{"--liter", "-"} << "/dev/full"
      << "pegulon: die Ausgabe lässt sich nicht schreiben: kein Platz mehr auf dem Gerät\n";
}

// A write that fails says what and why, and the status is 1.
void CliTest::outputUnwritable()
{
  QFETCH(QStringList, arguments);
  QFETCH(QString, stdoutFile);
  QFETCH(QString, err);
  // Run collects standard output and cannot send it to a file, so the process is set up by hand,
  // with the same environment.
  QProcess process;
  process.setProcessEnvironment(Environment());
  if (!stdoutFile.isEmpty())
    process.setStandardOutputFile(stdoutFile);
  process.start(QStringLiteral(PEGULON_PROGRAM), arguments);
  // Only the batch row reads this line; for the others it is input they leave alone.
  process.write("80 2 6,25\n");
  process.closeWriteChannel();
  QVERIFY(process.waitForFinished(60000));
  // Here the whole message is compared, with its final newline, so a second message after the
  // first would be noticed.
  QCOMPARE(QString::fromUtf8(process.readAllStandardError()), err);
  QCOMPARE(process.exitCode(), 1);
}

// Which command lines open the window: none, or options of the toolkit alone. A task, the help or
// anything else stays with the command line.
void CliTest::window_data()
{
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<bool>("window");
  QTest::newRow("no arguments") << QStringList{} << true;
  // How a session manager restarts the window.
  QTest::newRow("session restore") << QStringList{"-session", "10d3a2"} << true;
  QTest::newRow("platform") << QStringList{"-platform", "xcb"} << true;
  QTest::newRow("task") << QStringList{"--liter", "80", "2", "6,25"} << false;
  QTest::newRow("help") << QStringList{"--help"} << false;
  // The leading minus sign does not make a toolkit option of a number.
  QTest::newRow("a number") << QStringList{"-5"} << false;
  QTest::newRow("help, short") << QStringList{"-h"} << false;
  QTest::newRow("style alone") << QStringList{"-style", "fusion"} << true;
  // The value may be attached by "=", and an option without a value may follow.
  QTest::newRow("style attached, reverse") << QStringList{"-style=windows", "-reverse"} << true;
  // One task is enough to keep the window closed; the command line then refuses the style option,
  // as a row of outcome_data shows.
  QTest::newRow("style with a task") << QStringList{"-style", "fusion", "--liter", "80", "2", "6,25"} << false;
}

void CliTest::window()
{
  QFETCH(QStringList, arguments);
  QFETCH(bool, window);
  // Holds the characters that argv points to, so it must live until the call is over. The name of
  // the program comes first, as main receives it.
  std::vector<QByteArray> texts{QByteArrayLiteral("pegulon")};
  for (const QString& argument : arguments)
    texts.push_back(argument.toUtf8());
  std::vector<char*> argv;
  for (QByteArray& text : texts)
    argv.push_back(text.data());
  // The C convention of a null pointer behind the last argument; the count passed on does not
  // include it.
  argv.push_back(nullptr);
  // Calls the decision directly and starts no process, so the rows that want a window need no
  // display.
  QCOMPARE(WantsWindow(static_cast<int>(texts.size()), argv.data()), window);
}

// A sensor's call maps no library of the toolkit: the command line is a
// program of its own.
void CliTest::linksNoToolkit()
{
  // readelf -d lists the libraries the program itself names as needed, without loading or running
  // it.
  const Outcome dynamic = Run({"-d", QStringLiteral(PEGULON_PROGRAM)}, QStringLiteral("readelf"));
  QCOMPARE(dynamic.status, 0);
  // Makes sure the list was printed at all; otherwise the missing libQt below would prove nothing.
  QVERIFY2(dynamic.out.contains(QStringLiteral("(NEEDED)")), qPrintable(dynamic.out));
  QVERIFY2(!dynamic.out.contains(QStringLiteral("libQt")), qPrintable(dynamic.out));
}

// The window program's start maps what its window shows: SQLite, Qt Charts
// and Qt Print Support come with its plugins, and the Tankbuch is the
// command pegulon's.
void CliTest::windowProgramLinksLittle()
{
  const Outcome dynamic = Run({"-d", QStringLiteral(PEGULON_WINDOW_PROGRAM)}, QStringLiteral("readelf"));
  QCOMPARE(dynamic.status, 0);
  QVERIFY2(dynamic.out.contains(QStringLiteral("libQt6Widgets")), qPrintable(dynamic.out));
  for (const char* library : {"libsqlite3", "libQt6Charts", "libQt6PrintSupport"})
    QVERIFY2(!dynamic.out.contains(QLatin1String(library)), library);
  // Started by itself for the Tankbuch, the window program must stop with the status for a wrong
  // command line and point to the right command, all without a display.
  const Outcome book = Run({"--buch"}, QStringLiteral(PEGULON_WINDOW_PROGRAM));
  QCOMPARE(book.status, 2);
  QVERIFY2(book.err.startsWith(
               QStringLiteral("pegulon: das Tankbuch führt der Befehl pegulon, nicht dieses Fensterprogramm\n")),
           qPrintable(book.err));
}

// Copied alone, the command line still computes, and says what it misses
// for the window and the PDF.
void CliTest::withoutWindowProgram()
{
  // A folder of its own, so that no pegulon-window lies beside the copy. The folder must exist
  // before the copy, as QFile::copy creates none.
  const QString alone = Fixture("alone/pegulon");
  QVERIFY(QDir(home_.path()).mkpath(QStringLiteral("alone")));
  QVERIFY(QFile::copy(QStringLiteral(PEGULON_PROGRAM), alone));
  // Computing needs nothing but the one file.
  QCOMPARE(Run({"--liter", "80", "2", "6,25"}, alone).out, QStringLiteral("7334,24516613695\t37,3530039052331\n"));
  const QString missing = QStringLiteral("pegulon-window“ lässt sich nicht starten: nicht gefunden");
  // The PDF is made by the window program, so its absence appears as the reason why the file
  // cannot be written, with status 1.
  const Outcome pdf = Run({"--peiltabelle", "1", "2", "--pdf", Fixture("alone/chart.pdf")}, alone);
  QCOMPARE(pdf.status, 1);
  QVERIFY2(pdf.err.contains(QStringLiteral("die Datei lässt sich nicht schreiben: ")) && pdf.err.contains(missing),
           qPrintable(pdf.err));
  // No arguments ask for the window. The failure has to be reported on standard error, with the
  // same reason as for the PDF.
  const Outcome window = Run({}, alone);
  QCOMPARE(window.status, 1);
  QVERIFY2(window.err.startsWith(QStringLiteral("pegulon: das Fenster lässt sich nicht öffnen: ")) &&
               window.err.contains(missing),
           qPrintable(window.err));
}

// Pairs of command lines that must print the same. The plain one is covered by outcome_data, so
// each way of reading is tested without figures of its own.
void CliTest::equivalentReadings_data()
{
  QTest::addColumn<QStringList>("reading");
  QTest::addColumn<QStringList>("plain"); // the same reading as a plain fill height
  const QStringList tank{"2", "6,25"};
  // Adds the tank of 2 m by 6,25 m, so a row needs to state only the reading.
  const auto liter = [&tank](const QString& h) { return QStringList{"--liter", h} + tank; };
  // 200 − 120 = 80: the distance from the top is taken from the diameter.
  QTest::newRow("from the top") << QStringList{"--von-oben"} + liter("120") << liter("80");
  // The sensor sits 12 cm above the top, so the offset comes off the distance first: 200 − (132 −
  // 12) = 80.
  QTest::newRow("sensor above the top") << QStringList{"--von-oben", "--versatz", "12"} + liter("132") << liter("80");
  // Measured from the bottom the offset is added, 77 + 3 = 80, the opposite direction to a reading
  // from the top.
  QTest::newRow("dipstick zero above the bottom") << QStringList{"--versatz", "3"} + liter("77") << liter("80");
  // 82 − 2 = 80. The value is attached by "=", with its minus sign.
  QTest::newRow("negative offset") << QStringList{"--versatz=-2"} + liter("82") << liter("80");
  QTest::newRow("offset with point") << QStringList{"--punkt", "--versatz", "2.5", "--liter", "77.5", "2", "6.25"}
                                     << QStringList{"--punkt", "--liter", "80", "2", "6.25"};
  // 9,9 cm over the top, just within what clamping accepts.
  QTest::newRow("clamped above full") << QStringList{"--begrenzen"} + liter("209,9") << liter("200");
  QTest::newRow("clamped below empty") << QStringList{"--begrenzen"} + liter("-9,9") << liter("0");
  QTest::newRow("clamping within") << QStringList{"--begrenzen"} + liter("80") << liter("80");
  // A distance of -3 from the top is a height of 203 and is clamped to 200, so the clamping comes
  // after the conversion to a fill height.
  QTest::newRow("from the top, clamped") << QStringList{"--von-oben", "--begrenzen"} + liter("-3") << liter("200");
  QTest::newRow("ends after the task") << liter("80") + QStringList{"--boden", "flach"} << liter("80");
  // Klöpper is a short name for the fractions 1 and 0,1; the order of options and task does not
  // matter either.
  QTest::newRow("Klöpper by its fractions") << QStringList{"--boden", "1:0,1", "--liter", "80", "1,6", "3,75"}
                                            << QStringList{"--liter", "80", "1,6", "3,75", "--boden", "kloepper"};
}

void CliTest::equivalentReadings()
{
  QFETCH(QStringList, reading);
  QFETCH(QStringList, plain);
  const Outcome measured = Run(reading);
  const Outcome expected = Run(plain);
  // The plain reading has to succeed first, or two equal failures would pass as equal answers.
  QCOMPARE(expected.status, 0);
  QCOMPARE(measured.err, QString());
  QCOMPARE(measured.status, 0);
  QCOMPARE(measured.out, expected.out);
}

void CliTest::json_data()
{
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("status");
  QTest::addColumn<QStringList>("keys");   // in this order
  QTest::addColumn<QStringList>("values"); // as the text output shows them, 15 digits
  // Values are listed with a decimal comma, though JSON has points, because json() puts each
  // number through Text before comparing.
  QTest::newRow("content") << QStringList{"--json", "--liter", "80", "2", "6,25"} << 0
                           << QStringList{"liter", "prozent", "hoehe_cm", "d_m", "l_m", "boden", "form", "anzahl"}
                           << QStringList{
                                  "7334,24516613695", "37,3530039052331", "80", "2", "6,25", "flach", "liegend", "1"};
  // Fewer values than keys: only the first six are compared, while the names and order of all keys
  // still are.
  QTest::newRow("height") << QStringList{"--punkt", "--json", "--hoehe", "5000", "2", "6.25"} << 0
                          << QStringList{"hoehe_cm", "liter", "d_m", "l_m", "boden", "form", "anzahl"}
                          << QStringList{"60,3993192726591", "5000", "2", "6,25", "flach"};
  // hoehe_cm is the fill height worked out, 80, and messwert_cm the reading as typed, 120. The
  // second appears only where the two may differ.
  QTest::newRow("from the top")
      << QStringList{"--json", "--von-oben", "--liter", "120", "2", "6,25"} << 0
      << QStringList{"liter", "prozent", "hoehe_cm", "d_m", "l_m", "boden", "form", "anzahl", "messwert_cm"}
      << QStringList{"7334,24516613695", "37,3530039052331", "80", "2", "6,25", "flach", "liegend", "1", "120"};
  // Shows that clamping happened: the height is 0 while the reading stays -3.
  QTest::newRow("clamped") << QStringList{"--json", "--begrenzen", "--liter", "-3", "2", "6,25"} << 0
                           << QStringList{"liter", "prozent", "hoehe_cm", "d_m",        "l_m",
                                          "boden", "form",    "anzahl",   "messwert_cm"}
                           << QStringList{"0", "0", "0", "2", "6,25", "flach", "liegend", "1", "-3"};
  // With the maker's chart, the answer names the chart in place of the tank.
  const QString chart = Fixture("hersteller.csv");
  QTest::newRow("content, maker's chart") << QStringList{"--json", "--tabelle", chart, "--liter", "50"} << 0
                                          << QStringList{"liter", "prozent", "hoehe_cm", "tabelle", "anzahl"}
                                          << QStringList{"400,5", "13,35", "50", chart, "1"};
  QTest::newRow("height, maker's chart") << QStringList{"--json", "--tabelle", chart, "--hoehe", "400,5"} << 0
                                         << QStringList{"hoehe_cm", "liter", "tabelle", "anzahl"}
                                         << QStringList{"50", "400,5", chart, "1"};
  // A sphere has neither length nor ends, so l_m and boden are left out. The litres are those of
  // both tanks, 2 × 1474,45415208481.
  QTest::newRow("sphere, linked") << QStringList{"--json", "--anzahl", "2", "--form", "kugel", "--liter", "80", "2"}
                                  << 0 << QStringList{"liter", "prozent", "hoehe_cm", "d_m", "form", "anzahl"}
                                  << QStringList{"2948,90830416962", "35,2", "80", "2", "kugel", "2"};
  // 1 m³ on a base of π / 4 m² stands 1,27323954 m high, so the length plays no part in it.
  QTest::newRow("upright") << QStringList{"--json", "--form", "stehend", "--hoehe", "1000", "1", "2"} << 0
                           << QStringList{"hoehe_cm", "liter", "d_m", "l_m", "boden", "form", "anzahl"}
                           << QStringList{"127,32395447352", "1000", "1", "2", "flach", "stehend", "1"};
  QTest::newRow("error") << QStringList{"--json", "--liter", "300", "2", "6,25"} << 1 << QStringList{"fehler"}
                         << QStringList{"Füllhöhe H „300“: größer als der Tankdurchmesser (200 cm)"};
}

// One object a line, numbers as JSON numbers that round to the text's 15
// digits, errors as an object too.
void CliTest::json()
{
  // Checks the shape of the text first, one line with its newline, because a JSON parser alone
  // would accept an object spread over several.
  QFETCH(QStringList, arguments);
  QFETCH(int, status);
  QFETCH(QStringList, keys);
  QFETCH(QStringList, values);
  const Outcome outcome = Run(arguments);
  QCOMPARE(outcome.status, status);
  QVERIFY2(outcome.out.endsWith(QLatin1Char('\n')) && outcome.out.count(QLatin1Char('\n')) == 1,
           qPrintable(outcome.out));
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(outcome.out.toUtf8(), &error);
  QCOMPARE(error.error, QJsonParseError::NoError);
  const QJsonObject object = document.object();
  // QJsonObject hands out its keys in alphabetical order. To check the order as written, they are
  // sorted by where each stands, in quotes, in the output.
  QStringList found;
  const QString compact = outcome.out.trimmed();
  for (const QString& key : object.keys())
    found.append(key);
  std::sort(found.begin(), found.end(), [&compact](const QString& a, const QString& b) {
    return compact.indexOf(QLatin1Char('"') + a + QLatin1Char('"')) <
           compact.indexOf(QLatin1Char('"') + b + QLatin1Char('"'));
  });
  QCOMPARE(found, keys);
  for (qsizetype i = 0; i < values.size(); ++i) {
    const QJsonValue value = object.value(keys[i]);
    // Numbers are brought to the text output's 15 digits, so 19634.954084936206 counts as
    // 19634,9540849362; names and messages are compared as they are.
    QCOMPARE(value.isDouble() ? Text(value.toDouble()) : value.toString(), values[i]);
  }
  if (status != 0)
    QVERIFY(outcome.err.startsWith(QStringLiteral("pegulon: ")));
}

void CliTest::batch_data()
{
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QByteArray>("input");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("out");
  QTest::addColumn<QString>("err");
  // The refused line leaves an empty line in the output, so the third answer still stands on the
  // third line. The status is 1 if a line failed, even though the others were answered.
  QTest::newRow("a bad line among good ones")
      << QStringList{"--liter", "-"} << QByteArray("80 2 6,25\n300 2 6,25\n37 1,6 4,2\n") << 1
      << "7334,24516613695\t37,3530039052331\n\n1478,59470461713\t17,5093494099194\n"
      << "pegulon: Zeile 2: Füllhöhe H „300“: größer als der Tankdurchmesser (200 cm)\n";
  // Each line's own tank, though the one before had the same diameter.
  QTest::newRow("another length on the next line")
      << QStringList{"--liter", "-"} << QByteArray("80 2 6,25\n80 2 5\n80 2 6,25\n") << 0
      << "7334,24516613695\t37,3530039052331\n5867,39613290956\t37,3530039052331\n"
         "7334,24516613695\t37,3530039052331\n"
      << "";
  // Blanks in front, tabs between, a carriage return at the end and a last line without a newline
  // must not change the answers or become part of a number.
  QTest::newRow("tabs, CR LF, last line unended")
      << QStringList{"--punkt", "--liter", "-"} << QByteArray("  80.5\t2\t6.25\r\n80 2 6.25") << 0
      << "7395.51402745812\t37.6650436536132\n7334.24516613695\t37.3530039052331\n"
      << "";
  // Each of the three lines gets its empty answer and its own message with its number, so one bad
  // line does not stop the reading.
  QTest::newRow("empty and short lines")
      << QStringList{"--liter", "-"} << QByteArray("\n80 2\n80 2 6,25 7\n") << 1 << "\n\n\n"
      << "pegulon: Zeile 1: die Zeile ist leer\npegulon: Zeile 2: erwartet 3 Werte, gefunden 2\n"
         "pegulon: Zeile 3: erwartet 3 Werte, gefunden 4\n";
  QTest::newRow("heights") << QStringList{"--hoehe", "-"} << QByteArray("5000 2 6,25\n7334,24516613695 2 6,25\n") << 0
                           << "60,3993192726591\n80\n"
                           << "";
  // The numbers carry up to 17 digits, enough to read back as the same double. In JSON the line in
  // error gets an object in place of the empty line.
  QTest::newRow("JSON with an error line")
      << QStringList{"--json", "--liter", "-"} << QByteArray("200 2 6,25\n-1 2 6,25\n") << 1
      << "{\"liter\":19634.954084936206,\"prozent\":100,\"hoehe_cm\":200,\"d_m\":2,\"l_m\":6.25,\"boden\":\"flach\","
         "\"form\":\"liegend\",\"anzahl\":1}\n"
         "{\"fehler\":\"Füllhöhe H „-1“: der Wert darf nicht negativ sein\"}\n"
      << "pegulon: Zeile 2: Füllhöhe H „-1“: der Wert darf nicht negativ sein\n";
  QTest::newRow("maker's chart") << QStringList{"--tabelle", Fixture("hersteller.csv"), "--liter", "-"}
                                 << QByteArray("75\n300\n") << 1 << "950,25\t31,675\n\n"
                                 << "pegulon: Zeile 2: Füllhöhe H „300“: höher als die letzte Zeile der Tabelle "
                                    "(200 cm)\n";
  // With diameter and length on the command line each input line is the height alone. The third
  // line, complete with a tank, is therefore refused.
  QTest::newRow("one tank, bare heights")
      << QStringList{"--liter", "-", "2", "6,25"} << QByteArray("80\n300\n80 2 6,25\n") << 1
      << "7334,24516613695\t37,3530039052331\n\n\n"
      << "pegulon: Zeile 2: Füllhöhe H „300“: größer als der Tankdurchmesser (200 cm)\n"
         "pegulon: Zeile 3: erwartet einen Wert, gefunden 3\n";
  // 200 − (57 − 12) = 155 cm: the options for the sensor apply to each line of the input.
  QTest::newRow("one tank, sensor from the top")
      << QStringList{"--punkt", "--von-oben", "--versatz", "12", "--liter", "-", "2", "6.25"} << QByteArray("57\n") << 0
      << "16328.132028732\t83.1584935625533\n"
      << "";
  QTest::newRow("one tank, bare litres") << QStringList{"--hoehe", "-", "2", "6,25"} << QByteArray("5000\n") << 0
                                         << "60,3993192726591\n"
                                         << "";
  // A tank that cannot be read is reported for the line being answered, which gets its empty
  // answer like any other.
  QTest::newRow("one tank, D no number") << QStringList{"--liter", "-", "2m", "6,25"} << QByteArray("80\n") << 1 << "\n"
                                         << "pegulon: Zeile 1: Tankdurchmesser D „2m“: keine gültige Zahl\n";
  // No input is no error: nothing to answer, nothing printed, status 0.
  QTest::newRow("nothing to read") << QStringList{"--liter", "-"} << QByteArray() << 0 << ""
                                   << "";
  // Bytes that are not UTF-8 are spelled out as \xff, so the output remains valid text, and JSON
  // doubles the backslash. The literal here doubles it once more for C++.
  QTest::newRow("garbage") << QStringList{"--json", "--liter", "-"} << QByteArray("\xff\xfe 2 6\n") << 1
                           << "{\"fehler\":\"Füllhöhe H „\\\\xff\\\\xfe“: keine gültige Zahl\"}\n"
                           << "";
}

// One answer a line of input, in order; the good lines answered even when
// others are not.
void CliTest::batch()
{
  QFETCH(QStringList, arguments);
  QFETCH(QByteArray, input);
  QFETCH(int, status);
  QFETCH(QString, out);
  QFETCH(QString, err);
  // All the input is passed at once and then closed; how soon the answers come is the matter of
  // batchAnswersAtOnce.
  const Outcome outcome = Run(arguments, QStringLiteral(PEGULON_PROGRAM), input);
  QCOMPARE(outcome.out, out);
  // An empty err leaves standard error unchecked here, whereas in outcome() it demands silence.
  if (!err.isEmpty())
    QCOMPARE(outcome.err, err);
  QCOMPARE(outcome.status, status);
}

// A sensor writing one reading at a time sees each answer before it
// writes the next.
void CliTest::batchAnswersAtOnce()
{
  // Run closes the input before it looks at the answers, so this conversation needs a process of
  // its own.
  QProcess process;
  process.setProcessEnvironment(Environment());
  process.start(QStringLiteral(PEGULON_PROGRAM), {"--liter", "-"});
  QVERIFY(process.waitForStarted());
  for (const auto& [reading, answer] :
       {std::pair{"80 2 6,25\n", "7334,24516613695\t37,3530039052331\n"}, std::pair{"0 1 6\n", "0\t0\n"}}) {
    process.write(reading);
    QByteArray got;
    // The input stays open here. A program that held its answer back in a buffer would send
    // nothing, the wait would end after 10 seconds, and the comparison would fail. The loop joins
    // an answer that arrives in pieces.
    while (!got.endsWith('\n') && process.waitForReadyRead(10000))
      got += process.readAllStandardOutput();
    QCOMPARE(QString::fromUtf8(got), QString::fromUtf8(answer));
  }
  // The end of the input is what ends the program, and it counts as a normal end with status 0.
  process.closeWriteChannel();
  QVERIFY(process.waitForFinished(10000));
  QCOMPARE(process.exitCode(), 0);
}

// The tank of 7 000 litres with Klöpper ends: half the diameter is half
// the content, the last of 161 rows the full tank.
void CliTest::kloepperChart()
{
  // No --schritt, so the rows are 1 cm apart and the index of a row is its height.
  const Outcome csv = Run({"--boden", "kloepper", "--peiltabelle", "1,6", "3,75", "--csv"});
  QCOMPARE(csv.status, 0);
  QStringList lines = csv.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  lines.removeFirst();
  QCOMPARE(lines.size(), 161);
  // Row 80 is half of 160 cm. The tank is symmetrical about its axis, so whatever the shape of the
  // ends the content there must be 50 %.
  const QStringList half = lines[80].split(QLatin1Char(';'));
  QCOMPARE(half[0], QStringLiteral("80"));
  QVERIFY2(std::fabs(Number(half[2]) - 50.0) < 1e-9, qPrintable(lines[80]));
  const QStringList full = lines.last().split(QLatin1Char(';'));
  QCOMPARE(full[0], QStringLiteral("160"));
  // The 7103,81 litres computed lie within one litre of 7104.
  QVERIFY2(std::fabs(Number(full[1]) - 7104.0) < 1.0, qPrintable(lines.last()));
  QCOMPARE(full[2], QStringLiteral("100"));

  // The ends have to be named in the title, and they are given behind the task this time.
  const Outcome text = Run({"--peiltabelle", "1,6", "3,75", "--boden", "kloepper", "--schritt", "10"});
  QVERIFY2(text.out.startsWith(QStringLiteral(
               "Peiltabelle: Tankdurchmesser D = 1,6 m, Tanklänge L = 3,75 m, Klöpperböden DIN 28011\n")),
           qPrintable(text.out));
}

void CliTest::pdfToStandardOutput()
{
  // Read as bytes and not through Run, whose decoding as UTF-8 would alter a binary file.
  QProcess process;
  process.setProcessEnvironment(Environment());
  process.start(QStringLiteral(PEGULON_PROGRAM), {"--peiltabelle", "1", "2", "--pdf", "-"});
  QVERIFY(process.waitForFinished(60000));
  QCOMPARE(process.exitCode(), 0);
  const QByteArray pdf = process.readAllStandardOutput();
  QVERIFY2(pdf.startsWith("%PDF-"), pdf.left(20).constData());
  // The end marker shows that the PDF arrived whole and not just its beginning.
  QVERIFY(pdf.trimmed().endsWith("%%EOF"));
  // "-" means standard output, so no file of that name may appear in the working folder.
  QVERIFY(!QFile::exists(QStringLiteral("-")));
}

// Onto a FIFO and a character device the PDF is written straight into
// them; both are still there afterwards. A full device says why.
void CliTest::pdfIntoDevices()
{
  // Targets that a program replacing its file by a finished new one would destroy: the checks
  // after writing ask whether each is still what it was.
  const QString fifo = Fixture("chart.fifo");
  QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QProcess reader;
  // The reader must run first, since opening a FIFO for writing waits until someone has it open
  // for reading. cat ends by itself when the writer closes its end.
  reader.start(QStringLiteral("cat"), {fifo});
  QVERIFY(reader.waitForStarted());
  const Outcome intoFifo = Run({"--peiltabelle", "1", "2", "--pdf", fifo});
  QCOMPARE(intoFifo.err, QString());
  QCOMPARE(intoFifo.status, 0);
  QVERIFY(reader.waitForFinished(10000));
  QVERIFY(reader.readAllStandardOutput().startsWith("%PDF-"));
  struct stat info {};
  // lstat looks at the name itself without following a link, so a regular file or a link put in
  // place of the FIFO would be seen.
  QCOMPARE(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
  QVERIFY(S_ISFIFO(info.st_mode));

  // The PDF comes from the window program, yet the message must have the same form and reason as
  // for the other outputs.
  const Outcome full = Run({"--peiltabelle", "1", "2", "--pdf", "/dev/full"});
  QCOMPARE(full.status, 1);
  QVERIFY2(full.err.contains(QStringLiteral("--pdf „/dev/full“: die Datei lässt sich nicht schreiben: kein Platz")),
           qPrintable(full.err));
  QCOMPARE(::stat("/dev/full", &info), 0);
  QVERIFY(S_ISCHR(info.st_mode));

  // Skipping ends the function and marks the test as skipped, but the checks above have been made
  // by then, for any user.
  if (::geteuid() != 0)
    QSKIP("making a character device needs root");
  const QString device = Fixture("null-device");
  // Major 1, minor 3 is the null device on Linux. A copy in the test's folder is used, because
  // root could otherwise replace the system's own /dev/null by a file.
  QCOMPARE(::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
  const Outcome intoDevice = Run({"--peiltabelle", "1", "2", "--pdf", device});
  QCOMPARE(intoDevice.err, QString());
  QCOMPARE(intoDevice.status, 0);
  QCOMPARE(::lstat(QFile::encodeName(device).constData(), &info), 0);
  QVERIFY(S_ISCHR(info.st_mode));
}

// Builds a main() with a QCoreApplication only, so the tests themselves need no display. The
// generated file below is needed because the class with Q_OBJECT is defined in a source file and
// not in a header.
QTEST_GUILESS_MAIN(CliTest)
#include "cli_test.moc"
