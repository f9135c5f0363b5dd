// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/chart_window.h"
#include "chart/chart_text.h"
#include "chart/dip_chart.h"
#include "form_fixture.h"
#include "surface/file_names.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>

using namespace pegulon;
using namespace pegulon::test;

namespace {

// Answers the next modal dialog, as a user would, once it is open, and says
// yes when the file dialog asks whether to replace a file.
class DialogAnswer : public QObject {
public:
  // The timer runs from construction, so the object must exist before the click or key that opens
  // the dialog. That call then blocks in the dialog's own event loop, where the ticks still
  // arrive.
  explicit DialogAnswer(std::function<void(QDialog&)> answer) : answer_(std::move(answer))
  {
    connect(&poll_, &QTimer::timeout, this, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      // A QMessageBox is a QDialog as well, so it is sorted out first; otherwise a question could
      // be taken for the dialog to answer. A box without a Yes button is left for the test's
      // MessageCatcher.
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        if (QAbstractButton* yes = box->button(QMessageBox::Yes); yes && !seen.isEmpty())
          yes->click();
        return;
      }
      auto* dialog = qobject_cast<QDialog*>(modal);
      if (!dialog || !seen.isEmpty())
        return;
      // Set before the answer is queued, so that the next tick, 5 ms later, does not queue it
      // again. This needs a dialog whose name is not empty.
      seen = dialog->objectName();
      // Answered from the event loop, so that a question the dialog asks
      // in turn finds this watch running.
      QTimer::singleShot(0, dialog, [this, dialog] { answer_(*dialog); });
    });
    poll_.start(5);
  }
  // Object name of the dialog that was answered, empty until one has appeared. Once it is set,
  // later dialogs are passed over: one object answers one dialog.
  QString seen;

private:
  std::function<void(QDialog&)> answer_;
  QTimer poll_;
};

// Presses Ctrl+P in the field for D and looks for the chart among the open windows. The result is
// null for none and also for several, so a chart returned is the only one. After refused inputs it
// can still be the chart opened before.
ChartWindow* OpenChart(Form1& form)
{
  QTest::keyClick(&Child<QWidget>(form, "D"), Qt::Key_P, Qt::ControlModifier);
  const QList<ChartWindow*> open = OpenWindows<ChartWindow>();
  return open.size() == 1 ? open.first() : nullptr;
}

QTableView& Table(ChartWindow& window) { return Child<QTableView>(window, "tbl_Peiltabelle"); }

// Reads the display text from the model, so the row need not be scrolled into view. Rows count
// from 0: at a step of 1 cm, row 80 is the height 80 cm.
QString Cell(ChartWindow& window, int row, int column)
{
  QAbstractItemModel* model = Table(window).model();
  return model->data(model->index(row, column)).toString();
}

QByteArray Read(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the number from the line "Pages:", whose label is the 6 characters skipped. A program that
// does not start, needs over 20 s or fails gives -1, which no document can have.
int PdfPages(const QString& path)
{
  QProcess info;
  info.start(QStringLiteral(PDFINFO), {path});
  if (!info.waitForFinished(20000) || info.exitCode() != 0)
    return -1;
  for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n'))
    if (line.startsWith(QStringLiteral("Pages:")))
      return line.mid(6).trimmed().toInt();
  return -1;
}

// The last - sends the text to standard output. A timeout gives an empty string, and the exit code
// is not looked at, so a caller has to check first for a text it expects.
QString PdfText(const QString& path)
{
  QProcess text;
  text.start(QStringLiteral(PDFTOTEXT), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  return text.waitForFinished(20000) ? QString::fromUtf8(text.readAllStandardOutput()) : QString();
}

// Types the path into the file dialog's name field and presses Enter.
std::function<void(QDialog&)> SaveAs(const QString& path)
{
  return [path](QDialog& dialog) {
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // Aborts the run, since a dialog that nobody answers would stay modal and keep the test
    // waiting.
    if (!name)
      qFatal("no file name field in the dialog");
    name->setText(path);
    // Return accepts the dialog. If the file exists, the dialog asks first, and the Yes comes from
    // the DialogAnswer that is still polling.
    QTest::keyClick(name, Qt::Key_Return);
  };
}

// item is the object name of an action and must exist, as the pointer is used unchecked.
void ChooseEnds(Form1& form, const char* item) { form.findChild<QAction*>(QString::fromLatin1(item))->trigger(); }

} // namespace

// Each window test drives a real main window by keys, clicks and menu actions and looks at the
// chart window it opens. A DialogAnswer or MessageCatcher has to be set up before the action that
// brings up its dialog or message.
class ChartWindowTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void rows_data();
  void rows();
  void sameCellsAsTheLibrary();
  void refused_data();
  void refused();
  void tooManyRowsKeepsTheTable();
  void followsTheEnds();
  void closing();
  void saveCsv();
  void suggestedFileNames_data();
  void suggestedFileNames();
  void saveRefused();
  void pdfAndPrinterSamePages();
  void printDialog();
  void keysOfTheButtons_data();
  void keysOfTheButtons();
  void cellsForScreenReaders();

private:
  // One folder for all tests of the class, removed with the test object. Files stay between tests,
  // so each test uses names of its own.
  QTemporaryDir folder_;
};

void ChartWindowTest::init()
{
  ForgetSettings();
  QVERIFY(folder_.isValid());
}

// Runs after a failed test too, where a QVERIFY has returned early and left its chart open. A
// leftover window would upset OpenChart in the next test, which counts the open charts.
void ChartWindowTest::cleanup()
{
  for (ChartWindow* window : OpenWindows<ChartWindow>())
    window->close();
}

// The number of rows is the diameter divided by the step, rounded up, plus one for height 0: 160 /
// 0,5 + 1 = 321.
void ChartWindowTest::rows_data()
{
  QTest::addColumn<QString>("D");
  QTest::addColumn<int>("step"); // index in the combo box
  QTest::addColumn<int>("rows");
  QTest::addColumn<QString>("last"); // the full tank's height
  QTest::newRow("1,6 m, 1 cm") << "1,6" << 2 << 161 << "160";
  QTest::newRow("1,6 m, 0,1 cm") << "1,6" << 0 << 1601 << "160";
  QTest::newRow("1,6 m, 0,5 cm") << "1,6" << 1 << 321 << "160";
  QTest::newRow("1,6 m, 5 cm") << "1,6" << 3 << 33 << "160";
  QTest::newRow("1,6 m, 10 cm") << "1,6" << 4 << 17 << "160";
  // The heights 0 to 150 cm make 16 rows; the full tank at 155 cm is the 17th, only 5 cm above the
  // row before.
  QTest::newRow("1,55 m, 10 cm: the full tank last") << "1,55" << 4 << 17 << "155";
  QTest::newRow("3 m, 0,1 cm") << "3" << 0 << 3001 << "300";
}

// Ctrl+P: one row for each height from 0 to D in the chosen step, the full
// tank last; the heading names D, L and the ends.
void ChartWindowTest::rows()
{
  QFETCH(QString, D);
  QFETCH(int, step);
  QFETCH(int, rows);
  QFETCH(QString, last);
  const auto form = OpenActiveForm1();
  SetInputs(*form, QStringLiteral("80"), D, QStringLiteral("3,75"));
  ChartWindow* chart = OpenChart(*form);
  QVERIFY(chart);
  QCOMPARE(chart->windowTitle(), QStringLiteral("Peiltabelle"));
  auto& steps = Child<QComboBox>(*chart, "cmb_Schritt");
  QCOMPARE(steps.currentText(), QStringLiteral("1 cm"));
  QCOMPARE(steps.count(), 5);
  steps.setCurrentIndex(step);
  // setCurrentIndex does not emit activated, which Qt sends only for a choice by the user, so the
  // test sends it to have the chart computed again.
  emit steps.activated(step);
  QAbstractItemModel* model = Table(*chart).model();
  QCOMPARE(model->rowCount(), rows);
  QCOMPARE(Cell(*chart, 0, 0), QStringLiteral("0"));
  QCOMPARE(Cell(*chart, rows - 1, 0), last);
  QCOMPARE(Cell(*chart, rows - 1, 2), QStringLiteral("100,0"));
  QStringList headings;
  for (int column = 0; column < model->columnCount(); ++column)
    headings.append(model->headerData(column, Qt::Horizontal).toString());
  QCOMPARE(headings, (QStringList{"Höhe [cm]", "Inhalt [l]", "Füllung [%]"}));
  const QString heading = Child<QLabel>(*chart, "lbl_Tank").text();
  QVERIFY2(heading.contains(QStringLiteral("D = ") + D + QStringLiteral(" m")), qPrintable(heading));
  QVERIFY2(heading.contains(QStringLiteral("L = 3,75 m")), qPrintable(heading));
  QVERIFY2(heading.contains(QStringLiteral("Flache Böden")), qPrintable(heading));
}

// The window shows what the chart library writes for paper and the command
// line, for the ends chosen in the main window.
void ChartWindowTest::sameCellsAsTheLibrary()
{
  const auto form = OpenActiveForm1();
  ChooseEnds(*form, "Boden_kloepper");
  SetInputs(*form, QStringLiteral("80"), QStringLiteral("1,6"), QStringLiteral("3,75"));
  ChartWindow* chart = OpenChart(*form);
  QVERIFY(chart);
  const TankShape tank{.diameter = 1.6, .length = 3.75, .ends = KloepperEnds};
  const chart::DipChart expected = chart::MakeDipChart(tank, 1.0);
  QCOMPARE(Table(*chart).model()->rowCount(), static_cast<int>(expected.rows.size()));
  // The two lowest rows, the half-full tank at 80 cm and the two highest rows, where a table that
  // starts or ends wrongly would differ.
  for (const int row : {0, 1, 80, 159, 160}) {
    const chart::RowCells cells = chart::ChartCells(expected.rows[static_cast<std::size_t>(row)], chart::ChartStyle{});
    for (int column = 0; column < 3; ++column)
      QCOMPARE(Cell(*chart, row, column), QString::fromStdString(cells[static_cast<std::size_t>(column)]));
  }
  QVERIFY(Child<QLabel>(*chart, "lbl_Tank").text().contains(QString::fromStdString(EndsTitle(KloepperEnds))));
}

// The first two rows fail because a text is no number, the others because the numbers give no
// tank; the messages differ accordingly.
void ChartWindowTest::refused_data()
{
  QTest::addColumn<QString>("ends");
  QTest::addColumn<QString>("D");
  QTest::addColumn<QString>("L");
  QTest::addColumn<QString>("message");
  QTest::newRow("D a lone comma") << "Boden_flach"
                                  << ","
                                  << "6"
                                  << "Der Wert für Tankdurchmesser D ist keine gültige Zahl !";
  QTest::newRow("L empty") << "Boden_flach"
                           << "2"
                           << ""
                           << "Der Wert für Tanklänge L ist keine gültige Zahl !";
  QTest::newRow("no diameter") << "Boden_flach"
                               << "0"
                               << "6"
                               << "Mit diesen Werten lässt sich keine Peiltabelle berechnen !";
  QTest::newRow("negative length") << "Boden_flach"
                                   << "2"
                                   << "-6"
                                   << "Mit diesen Werten lässt sich keine Peiltabelle berechnen !";
  // At a diameter of 2 m each hemisphere is 1 m deep, so the ends alone need 2 m and do not fit
  // into 1,5 m.
  QTest::newRow("shorter than its ends") << "Boden_halbkugel"
                                         << "2"
                                         << "1,5"
                                         << "Der Tank ist kürzer als seine beiden Böden !";
}

// Inputs of no tank: the main window's usual message, no empty chart.
void ChartWindowTest::refused()
{
  QFETCH(QString, ends);
  QFETCH(QString, D);
  QFETCH(QString, L);
  QFETCH(QString, message);
  const auto form = OpenActiveForm1();
  ChooseEnds(*form, ends.toLatin1().constData());
  SetInputs(*form, QStringLiteral("50"), D, L);
  MessageCatcher catcher;
  // Null could also mean several charts, so the list of windows is checked below as well.
  QVERIFY(!OpenChart(*form));
  QCOMPARE(catcher.count, 1);
  QCOMPARE(catcher.title, QStringLiteral("Zisto"));
  QVERIFY2(catcher.text.startsWith(message), qPrintable(catcher.text));
  QVERIFY(OpenWindows<ChartWindow>().isEmpty());
}

// A diameter of 200 m is 20000 cm, so the table has 20001 rows at 1 cm. At 0,1 cm it would need
// 200001, which the window refuses with one message; the step shown and the table stay as they
// were.
void ChartWindowTest::tooManyRowsKeepsTheTable()
{
  const auto form = OpenActiveForm1();
  SetInputs(*form, QStringLiteral("50"), QStringLiteral("200"), QStringLiteral("6"));
  ChartWindow* chart = OpenChart(*form);
  QVERIFY(chart);
  QCOMPARE(Table(*chart).model()->rowCount(), 20001);
  auto& steps = Child<QComboBox>(*chart, "cmb_Schritt");
  MessageCatcher catcher;
  steps.setCurrentIndex(0);
  emit steps.activated(0);
  QCOMPARE(catcher.count, 1);
  QVERIFY2(catcher.text.contains(QStringLiteral("0,1 cm")), qPrintable(catcher.text));
  QCOMPARE(steps.currentText(), QStringLiteral("1 cm"));
  QCOMPARE(Table(*chart).model()->rowCount(), 20001);
}

// Other ends chosen while the chart is open: the chart is of them, or gone.
void ChartWindowTest::followsTheEnds()
{
  const auto form = OpenActiveForm1();
  SetInputs(*form, QStringLiteral("50"), QStringLiteral("2"), QStringLiteral("3"));
  ChartWindow* chart = OpenChart(*form);
  QVERIFY(chart);
  // Row 100 is a height of 100 cm, half of the 2 m. At the same overall length domed ends hold
  // less than flat ones, so this cell has to change with the ends.
  const QString flat = Cell(*chart, 100, 1);
  ChooseEnds(*form, "Boden_ellipse");
  QVERIFY(Child<QLabel>(*chart, "lbl_Tank").text().contains(QString::fromStdString(EndsTitle(EllipsoidalEnds))));
  QVERIFY(Cell(*chart, 100, 1) != flat);
  // QPointer turns null when the window is deleted, so the check at the end shows that the first
  // chart has survived the refusal.
  QPointer<ChartWindow> watched(chart);
  MessageCatcher catcher;
  ChooseEnds(*form, "Boden_halbkugel"); // 2 m of hemispheres in a tank of 3 m: fits
  QCOMPARE(catcher.count, 0);
  SetInputs(*form, QStringLiteral("50"), QStringLiteral("2"), QStringLiteral("1,5"));
  // Refused for the new inputs; the open chart keeps the tank it names.
  QVERIFY(OpenChart(*form));
  QCOMPARE(catcher.count, 1);
  QVERIFY(watched);
  QVERIFY(Child<QLabel>(*chart, "lbl_Tank").text().contains(QStringLiteral("L = 3 m")));
}

// Escape closes the chart and gives the focus back to the main window; closing the main window
// takes an open chart with it. Both times the window is deleted, not just hidden, which the
// QPointer tells.
void ChartWindowTest::closing()
{
  const auto form = OpenActiveForm1();
  ChartWindow* chart = OpenChart(*form);
  QVERIFY(chart);
  QVERIFY(QTest::qWaitForWindowActive(chart));
  QPointer<ChartWindow> watched(chart);
  QTest::keyClick(&Table(*chart), Qt::Key_Escape);
  // Tried repeatedly, as the deletion may come only when the event loop runs again.
  QTRY_VERIFY(!watched);
  QTRY_VERIFY(form->isActiveWindow()); // the keyboard is back

  QVERIFY(OpenChart(*form));
  QCOMPARE(OpenWindows<ChartWindow>().size(), 1);
  QVERIFY(OpenChart(*form)); // Ctrl+P again: still one
  watched = OpenWindows<ChartWindow>().first();
  form->close();
  QTRY_VERIFY(!watched);
}

void ChartWindowTest::saveCsv()
{
  const auto form = OpenActiveForm1();
  SetInputs(*form, QStringLiteral("50"), QStringLiteral("1,6"), QStringLiteral("3,75"));
  ChartWindow* chart = OpenChart(*form);
  QVERIFY(chart);
  // Chosen with the chart already open: the suggested name and the file must follow the new ends.
  ChooseEnds(*form, "Boden_kloepper");
  const QString path = folder_.filePath(QStringLiteral("tank.csv"));
  QString suggested;
  DialogAnswer answer([&](QDialog& dialog) {
    suggested = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    SaveAs(path)(dialog);
  });
  QTest::mouseClick(&Child<QPushButton>(*chart, "cmd_CSV"), Qt::LeftButton);
  QCOMPARE(answer.seen, QStringLiteral("Speichern"));
  QCOMPARE(suggested,
           QStringLiteral("peiltabelle-1,6x3,75m-kloepper-%1.csv").arg(QDate::currentDate().toString(Qt::ISODate)));
  // Confirmed in the window, with the path.
  QCOMPARE(Child<QLabel>(*chart, "lbl_Gespeichert").text(), QStringLiteral("Gespeichert: ") + path);
  const TankShape tank{.diameter = 1.6, .length = 3.75, .ends = KloepperEnds};
  QCOMPARE(Read(path),
           QByteArray::fromStdString(chart::ChartAsCsv(chart::MakeDipChart(tank, 1.0), chart::Separator::Comma)));
}

void ChartWindowTest::suggestedFileNames_data()
{
  QTest::addColumn<QString>("subject");
  QTest::addColumn<QString>("name");
  QTest::newRow("a plain name") << "Keller"
                                << "peiltabelle-keller-2026-12-26.pdf";
  // Ö, ü and ß become oe, ue and ss, capitals become small, and two blanks in a row give one dash.
  // The closing bracket leaves no dash at the end.
  QTest::newRow("umlauts spelt out, blanks and slashes one dash")
      << "Öltank  Süd/Garage (groß)"
      << "peiltabelle-oeltank-sued-garage-gross-2026-12-26.pdf";
  QTest::newRow("measures keep their commas") << "1,6x3,75m-kloepper"
                                              << "peiltabelle-1,6x3,75m-kloepper-2026-12-26.pdf";
  // Nothing is left of this subject, so its dash goes too, and the date follows the first part
  // directly.
  QTest::newRow("nothing usable: left out") << "../«»"
                                            << "peiltabelle-2026-12-26.pdf";
}

// Names that every file system and mail program takes, whatever the tank is called.
void ChartWindowTest::suggestedFileNames()
{
  QFETCH(QString, subject);
  QFETCH(QString, name);
  QCOMPARE(SuggestedFileName(QStringLiteral("peiltabelle"), subject, QDate(2026, 12, 26), QStringLiteral("pdf")), name);
}

// A save that cannot be made says why and leaves what was there.
void ChartWindowTest::saveRefused()
{
  const auto form = OpenActiveForm1();
  ChartWindow* chart = OpenChart(*form);
  QVERIFY(chart);
  const QString fifo = folder_.filePath(QStringLiteral("pipe.csv"));
  // A pipe with nobody reading would block a plain open for writing, and a new file put in its
  // place would destroy it. Saving must do neither.
  QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // The pipe goes through the CSV button and the missing folder through the PDF button. Each path
  // needs a new DialogAnswer, since one answers only once.
  for (const QString& path : {fifo, folder_.filePath(QStringLiteral("no folder/tank.pdf"))}) {
    DialogAnswer answer(SaveAs(path));
    MessageCatcher catcher;
    // The file dialog's question whether to replace the pipe is the answer's.
    catcher.closeWhen = [] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Boxes with a Yes button are left to the DialogAnswer; only the error message, which has
      // none, is caught and counted.
      return box && !box->button(QMessageBox::Yes);
    };
    const bool pdf = path.endsWith(QStringLiteral(".pdf"));
    QTest::mouseClick(&Child<QPushButton>(*chart, pdf ? "cmd_PDF" : "cmd_CSV"), Qt::LeftButton);
    QTRY_COMPARE(catcher.count, 1);
    QCOMPARE(catcher.title, QStringLiteral("Zisto"));
    QVERIFY2(catcher.text.startsWith(QStringLiteral("Die Peiltabelle ließ sich nicht als ")), qPrintable(catcher.text));
    QVERIFY2(catcher.text.contains(path), qPrintable(catcher.text));
  }
  struct stat status {};
  QCOMPARE(stat(QFile::encodeName(fifo).constData(), &status), 0);
  QVERIFY(S_ISFIFO(status.st_mode));
}

// "Als PDF speichern…" and a printer get the same pages.
void ChartWindowTest::pdfAndPrinterSamePages()
{
  const auto form = OpenActiveForm1();
  SetInputs(*form, QStringLiteral("50"), QStringLiteral("1,6"), QStringLiteral("3,75"));
  ChartWindow* chart = OpenChart(*form);
  QVERIFY(chart);
  const QString saved = folder_.filePath(QStringLiteral("saved.pdf"));
  DialogAnswer answer(SaveAs(saved));
  QTest::mouseClick(&Child<QPushButton>(*chart, "cmd_PDF"), Qt::LeftButton);
  const QString printed = folder_.filePath(QStringLiteral("printed.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  // A QPrinter that writes PDF takes the place of a printer, so the test needs none set up.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(printed);
  QVERIFY(chart->PrintTo(printer));
  const int pages = PdfPages(saved);
  // Checked before the two files are compared, as two failed calls of PdfPages would both give -1
  // and match.
  QCOMPARE(pages, 1); // 161 rows on one sheet
  QCOMPARE(PdfPages(printed), pages);
  const QString text = PdfText(saved);
  // Shows that the text is not empty; two empty strings would pass the comparison that follows.
  QVERIFY(text.contains(QStringLiteral("Tanklänge L = 3,75 m")));
  QCOMPARE(PdfText(printed), text);
}

// "Drucken…" asks the system's print dialog, then prints what it chose.
void ChartWindowTest::printDialog()
{
  const auto form = OpenActiveForm1();
  ChartWindow* chart = OpenChart(*form);
  QVERIFY(chart);
  const QString printed = folder_.filePath(QStringLiteral("dialog.pdf"));
  // The system's dialog without CUPS printers: its entry for a PDF file.
  // The dialog comes with the program's print plugin, as in the installed program.
  QCoreApplication::addLibraryPath(QStringLiteral(PEGULON_MODULE_DIR));
  DialogAnswer answer([&](QDialog& dialog) {
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!printers || !file)
      qFatal("no printer list or file name in the print dialog");
    printers->setCurrentIndex(printers->count() - 1);
    file->setText(printed);
    dialog.accept();
  });
  QTest::mouseClick(&Child<QPushButton>(*chart, "cmd_Drucken"), Qt::LeftButton);
  QCOMPARE(answer.seen, QStringLiteral("Drucken"));
  QVERIFY(PdfPages(printed) >= 1);

  // Cancelled: nothing is printed, nothing is said.
  QVERIFY(QFile::remove(printed));
  // The first DialogAnswer still polls, but it has already seen its dialog and leaves this one
  // alone. The file was removed before, so finding none afterwards shows that nothing was printed.
  DialogAnswer cancel([](QDialog& dialog) { dialog.reject(); });
  MessageCatcher catcher;
  QTest::mouseClick(&Child<QPushButton>(*chart, "cmd_Drucken"), Qt::LeftButton);
  QCOMPARE(cancel.seen, QStringLiteral("Drucken"));
  QCOMPARE(catcher.count, 0);
  QVERIFY(!QFile::exists(printed));
}

// Every button by Alt and its underlined letter, printing by Ctrl+P as well,
// from wherever the focus is in the window.
void ChartWindowTest::keysOfTheButtons_data()
{
  // Key_P stands in two rows and only the modifier tells them apart: Ctrl+P prints, Alt+P saves as
  // PDF.
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<QString>("dialog");
  QTest::newRow("Alt+D, Drucken") << int(Qt::Key_D) << Qt::KeyboardModifiers(Qt::AltModifier) << "Drucken";
  QTest::newRow("Ctrl+P, Drucken") << int(Qt::Key_P) << Qt::KeyboardModifiers(Qt::ControlModifier) << "Drucken";
  QTest::newRow("Alt+P, Als PDF") << int(Qt::Key_P) << Qt::KeyboardModifiers(Qt::AltModifier) << "Speichern";
  QTest::newRow("Alt+C, Als CSV") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::AltModifier) << "Speichern";
}

void ChartWindowTest::keysOfTheButtons()
{
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(QString, dialog);
  const auto form = OpenActiveForm1();
  ChartWindow* chart = OpenChart(*form);
  QVERIFY(chart);
  chart->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(chart));
  QCoreApplication::addLibraryPath(QStringLiteral(PEGULON_MODULE_DIR));
  // Rejecting is enough, as only the dialog that opens matters here. If the key opened none, seen
  // would stay empty and the comparison would time out.
  DialogAnswer cancel([](QDialog& shown) { shown.reject(); });
  // A table view takes key presses for its own navigation and search, so the shortcuts have to
  // work from there too.
  Table(*chart).setFocus();
  // Sent to the QWindow and not to a widget, so that the key reaches whatever has the focus, as
  // real input does.
  QTest::keyClick(chart->windowHandle(), static_cast<Qt::Key>(key), modifiers);
  QTRY_COMPARE(cancel.seen, dialog);
}

// A screen reader reads each row: the table's cells say their value and
// unit, under the column's heading.
void ChartWindowTest::cellsForScreenReaders()
{
  const auto form = OpenActiveForm1();
  SetInputs(*form, QStringLiteral("50"), QStringLiteral("1,6"), QStringLiteral("3,75"));
  ChartWindow* chart = OpenChart(*form);
  QVERIFY(chart);
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&Table(*chart));
  QVERIFY(table && table->tableInterface());
  QCOMPARE(table->role(), QAccessible::Table);
  QCOMPARE(table->tableInterface()->rowCount(), 161);
  QAccessibleInterface* cell = table->tableInterface()->cellAt(80, 1);
  QVERIFY(cell);
  QCOMPARE(cell->text(QAccessible::Name), Cell(*chart, 80, 1) + QStringLiteral(" Liter"));
  const QList<QAccessibleInterface*> headers = cell->tableCellInterface()->columnHeaderCells();
  QCOMPARE(headers.size(), 1);
  // Read into a string first, since the interface may be deleted just below. There an interface
  // without an id is registered only to get one, as Qt deletes by id.
  const QString heading = headers.first()->text(QAccessible::Name);
  // Qt hands the header cell over without keeping it.
  if (!QAccessible::uniqueId(headers.first()))
    QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(headers.first()));
  QCOMPARE(heading, QStringLiteral("Inhalt [l]"));
  QCOMPARE(table->tableInterface()->cellAt(80, 0)->text(QAccessible::Name), QStringLiteral("80 Zentimeter"));
}

PEGULON_TEST_MAIN(ChartWindowTest)
#include "chart_window_test.moc"
