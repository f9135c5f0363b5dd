// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/maker_chart_dialog.h"
#include "calc/number_text.h"
#include "calc/tank_shape.h"
#include "form_fixture.h"
#include "gauge/gauge.h"
#include "surface/placement.h"
#include "surface/step_timer.h"
#include "surface/twips_line.h"
#include "surface/twips_picture.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QShortcut>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace pegulon;
using namespace pegulon::test;

namespace {

QAction& Item(QWidget& form, const char* name)
{
  auto* action = form.findChild<QAction*>(QString::fromLatin1(name));
  if (!action)
    qFatal("no menu item %s", name);
  return *action;
}

QString LineText(QWidget& form) { return Child<QLabel>(form, "lbl_Boden").text(); }

QString Stored(const char* key)
{
  QSettings stored(SettingsFile(), QSettings::IniFormat);
  return stored.value(QStringLiteral("Optionen/") + QString::fromLatin1(key)).toString();
}

void Store(const QString& ends, const QString& contrast)
{
  QSettings store(SettingsFile(), QSettings::IniFormat);
  store.setValue(QStringLiteral("Optionen/h.Text"), QStringLiteral("70"));
  store.setValue(QStringLiteral("Optionen/D.Text"), QStringLiteral("1,6"));
  store.setValue(QStringLiteral("Optionen/L.Text"), QStringLiteral("3,75"));
  store.setValue(QStringLiteral("Optionen/Boden"), ends);
  store.setValue(QStringLiteral("Optionen/Kontrast"), contrast);
}

// Relative luminance and contrast ratio as WCAG defines them.
double Luminance(QRgb pixel)
{
  const auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

// The gauge label's text against the dial around it: its darkest pixel
// against the median of the label's box.
double GaugeLabelContrast(QWidget& form)
{
  QWidget& layout = LayoutOf(form);
  const QImage image = layout.grab().toImage();
  const qreal scale = image.devicePixelRatio();
  const QRect box = Child<QLabel>(form, "lbl_MEM").geometry();
  std::vector<double> luminances;
  for (int y = int(box.top() * scale); y < int((box.bottom() + 1) * scale); ++y)
    for (int x = int(box.left() * scale); x < int((box.right() + 1) * scale); ++x)
      luminances.push_back(Luminance(image.pixel(x, y)));
  std::sort(luminances.begin(), luminances.end());
  const double text = luminances.front();
  const double ground = luminances[luminances.size() / 2];
  return (ground + 0.05) / (text + 0.05);
}

// Whether every text of the layout is drawn black: the darkest pixel of
// each label's own drawing (the credit line's thin serifs come out at 25).
bool TextsBlack(QWidget& form)
{
  for (QLabel* label : LayoutOf(form).findChildren<QLabel*>()) {
    const QImage drawn = label->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x)
        darkest = std::min(darkest, qGray(drawn.pixel(x, y)));
    if (darkest > 40) {
      qInfo("%s: darkest grey %d", qPrintable(label->objectName()), darkest);
      return false;
    }
  }
  return true;
}

// The dial's low zone at its upper edge, along the 9 o'clock radius: the
// darkest grey across the edge.
int ZoneEdge(QWidget& form)
{
  const QImage layout = LayoutOf(form).grab().toImage();
  const qreal scale = layout.devicePixelRatio();
  const QPoint edge = Child<TwipsPicture>(form, "Image2").geometry().topLeft() + QPoint(30, 74);
  int darkest = 255;
  for (int dy = -1; dy <= 2; ++dy)
    darkest = std::min(darkest, qGray(layout.pixel((edge + QPoint(0, dy)) * scale)));
  return darkest;
}

double Contrast(QRgb a, QRgb b)
{
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The border of a field or button against the window behind it: the
// lowest contrast of the frame's middle pixel on its four sides, a pixel
// in from the edge where the outline lies, against the window colour.
double BorderContrast(QWidget& control)
{
  const QImage drawn = control.grab().toImage();
  const QRgb behind = control.window()->palette().color(QPalette::Window).rgb();
  const int w = drawn.width(), h = drawn.height();
  double lowest = 1e9;
  for (const QPoint at : {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 1)}) {
    // The darkest of the outermost two pixels: Fusion leaves one for its shadow.
    double best = 1.0;
    for (int in = 0; in < 2; ++in) {
      const QPoint p(std::clamp(at.x() + (at.x() == 0       ? in
                                          : at.x() == w - 1 ? -in
                                                            : 0),
                                0, w - 1),
                     std::clamp(at.y() + (at.y() == 0       ? in
                                          : at.y() == h - 1 ? -in
                                                            : 0),
                                0, h - 1));
      best = std::max(best, Contrast(drawn.pixel(p), behind));
    }
    lowest = std::min(lowest, best);
  }
  return lowest;
}

// The needle straight up through the gauge label: the share of the
// needle's pixels within the label's text rows that are white, where the
// halo around the text breaks it.
double NeedleBrokenByLabel(Form1& form)
{
  auto& needle = Child<TwipsLine>(form, "SecZ");
  Drehen(-120.0, form.State(), needle); // 12 o'clock, through the label's middle
  Child<QLabel>(form, "lbl_MEM").setText(QStringLiteral("50,0 % voll"));
  const QImage image = LayoutOf(form).grab().toImage();
  const qreal scale = image.devicePixelRatio();
  const QRect box = Child<QLabel>(form, "lbl_MEM").geometry();
  const int x = int((Child<TwipsPicture>(form, "Image2").geometry().center().x() + 1) * scale);
  int white = 0, all = 0;
  for (int y = int((box.center().y() - 4) * scale); y <= int((box.center().y() + 4) * scale); ++y, ++all)
    white += qGray(image.pixel(x, y)) > 200 ? 1 : 0;
  return double(white) / all;
}

// The line between the first two columns of the dip chart's table.
int ChartGridLine(Form1& form)
{
  form.OpenDipChart();
  auto* table = form.findChild<QTableView*>(QStringLiteral("tbl_Peiltabelle"));
  if (!table || !QTest::qWaitForWindowExposed(table->window()))
    qFatal("no dip chart");
  const QImage cells = table->viewport()->grab().toImage();
  const QPoint line(table->columnViewportPosition(0) + table->columnWidth(0) - 1, table->rowViewportPosition(1) + 4);
  const int grey = qGray(cells.pixel(line * cells.devicePixelRatio()));
  table->window()->close();
  return grey;
}

} // namespace

class WindowMenuTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void menus_data();
  void menus();
  void oneQuit();
  void quitItemSaves();
  void keyboardChoosesEnds();
  void endsShown_data();
  void endsShown();
  void fullContentFollowsFields_data();
  void fullContentFollowsFields();
  void overAllExplained();
  void endsComputed();
  void tooShort();
  void endsClearStaleResult();
  void endsRemembered_data();
  void endsRemembered();
  void highContrast();
  void forms_data();
  void forms();
  void formRemembered();
  void linkedTanks();
  void makerChart();
  void makerChartRefused_data();
  void makerChartRefused();
  void about();
  void aboutNamesEveryShape();
  void dialogsInTheWindowFont_data();
  void dialogsInTheWindowFont();
  void qtTextsInGerman();
};

void WindowMenuTest::init() { ForgetSettings(); }

void WindowMenuTest::menus_data()
{
  QTest::addColumn<QString>("menu");
  QTest::addColumn<QStringList>("items"); // as shown, with their mnemonics
  QTest::newRow("Datei") << "&Datei" << QStringList{"&Peiltabelle…", "&Tankbuch…", "&Beenden"};
  QTest::newRow("Tank") << "&Tank"
                        << QStringList{"&Flache Böden",
                                       "&Klöpperböden (DIN 28011)",
                                       "K&orbbogenböden (DIN 28013)",
                                       "&Halbkugelböden",
                                       "&Elliptische Böden (2:1)",
                                       "Fo&rm",
                                       "&Peiltabelle des Herstellers…",
                                       "&Anzahl der Tanks…"};
  QTest::newRow("Tank, Form") << "Fo&rm" << QStringList{"&Liegend", "&Stehend", "&Kugel"};
  QTest::newRow("Ansicht") << "&Ansicht" << QStringList{"&Hoher Kontrast"};
  QTest::newRow("Hilfe") << "&Hilfe" << QStringList{"&Formel", "&Bild", "Über &Pegulon"};
}

// Each menu's items in order, each with a letter of its own for the
// keyboard, named for screen readers as it reads.
void WindowMenuTest::menus()
{
  QFETCH(QString, menu);
  QFETCH(QStringList, items);
  const auto form = OpenForm1();
  auto& bar = Child<QMenuBar>(*form, "MenuBar");
  QStringList titles;
  for (QAction* action : bar.actions())
    titles.append(action->text());
  QCOMPARE(titles, (QStringList{"&Datei", "&Tank", "&Ansicht", "&Hilfe"}));

  QMenu* popup = nullptr;
  for (QAction* action : form->findChildren<QAction*>())
    if (action->text() == menu && action->menu())
      popup = action->menu();
  QVERIFY(popup);
  QStringList shown;
  QSet<QChar> letters;
  for (QAction* item : popup->actions()) {
    if (item->isSeparator())
      continue;
    shown.append(item->text());
    const qsizetype amp = item->text().indexOf(u'&');
    QVERIFY2(amp >= 0, qPrintable(item->text()));
    const QChar letter = item->text().at(amp + 1).toLower();
    QVERIFY2(!letters.contains(letter), qPrintable(item->text()));
    letters.insert(letter);
  }
  QCOMPARE(shown, items);

  popup->popup(QPoint(0, 0));
  QVERIFY(QTest::qWaitForWindowExposed(popup));
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(popup);
  QVERIFY(accessible);
  QStringList names;
  for (int i = 0; i < accessible->childCount(); ++i)
    if (accessible->child(i)->role() != QAccessible::Separator)
      names.append(accessible->child(i)->text(QAccessible::Name));
  QStringList plain = items;
  for (QString& item : plain)
    item.remove(u'&');
  QCOMPARE(names, plain);
  popup->close();
}

// Ctrl+Q is one action, the menu's "Beenden": a second shortcut on the same
// keys would make both ambiguous and neither would fire.
void WindowMenuTest::oneQuit()
{
  const auto form = OpenForm1();
  QCOMPARE(Item(*form, "Beenden").shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  QCOMPARE(Item(*form, "Beenden").shortcutContext(), Qt::ApplicationShortcut);
  QCOMPARE(Item(*form, "Peiltabelle").shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  int quits = 0;
  for (QAction* action : form->findChildren<QAction*>())
    quits += action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q));
  for (QShortcut* shortcut : form->findChildren<QShortcut*>())
    quits += shortcut->key() == QKeySequence(Qt::CTRL | Qt::Key_Q);
  QCOMPARE(quits, 1);
}

void WindowMenuTest::quitItemSaves()
{
  const auto form = OpenForm1();
  Child<QLineEdit>(*form, "h").setText(QStringLiteral("66"));
  Item(*form, "Beenden").trigger();
  QVERIFY(!form->isVisible());
  QCOMPARE(Stored("h.Text"), QStringLiteral("66"));
}

// Alt+T opens "Tank", its letter K chooses the Klöpper ends.
void WindowMenuTest::keyboardChoosesEnds()
{
  const auto form = OpenActiveForm1();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
  QTRY_VERIFY(QApplication::activePopupWidget());
  QCOMPARE(QApplication::activePopupWidget()->objectName(), QStringLiteral("Tank"));
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_K);
  QTRY_VERIFY(!QApplication::activePopupWidget());
  QCOMPARE(form->Ends(), KloepperEnds);
  QCOMPARE(LineText(*form), QStringLiteral("Klöpperböden (DIN 28011), L über alles · voll 4 606 l"));
}

void WindowMenuTest::endsShown_data()
{
  QTest::addColumn<QString>("item");
  QTest::addColumn<QString>("line");
  // The first start's tank, D 1 m and L 6 m.
  QTest::newRow("Klöpper") << "Boden_kloepper"
                           << "Klöpperböden (DIN 28011), L über alles · voll 4 606 l";
  QTest::newRow("Korbbogen") << "Boden_korbbogen"
                             << "Korbbogenböden (DIN 28013), L über alles · voll 4 574 l";
  QTest::newRow("Halbkugel") << "Boden_halbkugel"
                             << "Halbkugelböden, L über alles · voll 4 451 l";
  QTest::newRow("Ellipse") << "Boden_ellipse"
                           << "Elliptische Böden (2:1), L über alles · voll 4 581 l";
  QTest::newRow("flach") << "Boden_flach"
                         << "Flache Böden · voll 4 712 l";
}

// The chosen ends stand in the window, outside the menu; the menu checks
// that one alone.
void WindowMenuTest::endsShown()
{
  QFETCH(QString, item);
  QFETCH(QString, line);
  const auto form = OpenForm1();
  QCOMPARE(LineText(*form), QStringLiteral("Flache Böden · voll 4 712 l"));
  QVERIFY(Item(*form, "Boden_flach").isChecked());
  if (item != QStringLiteral("Boden_flach"))
    Item(*form, "Boden_kloepper").trigger(); // from other ends than the default
  Item(*form, item.toLatin1().constData()).trigger();
  QCOMPARE(LineText(*form), line);
  QVERIFY(Child<QLabel>(*form, "lbl_Boden").isVisible());
  QCOMPARE(QAccessible::queryAccessibleInterface(&Child<QLabel>(*form, "lbl_Boden"))->text(QAccessible::Name), line);
  for (QAction* action : Item(*form, "Boden_flach").actionGroup()->actions())
    QCOMPARE(action->isChecked(), action->objectName() == item);
}

void WindowMenuTest::fullContentFollowsFields_data()
{
  QTest::addColumn<QString>("ends");
  QTest::addColumn<QString>("D");
  QTest::addColumn<QString>("L");
  QTest::addColumn<QString>("line");
  QTest::newRow("Klöpper") << "Boden_kloepper"
                           << "1,6"
                           << "3,75"
                           << "Klöpperböden (DIN 28011), L über alles · voll 7 104 l";
  QTest::newRow("flat") << "Boden_flach"
                        << "1,6"
                        << "3,75"
                        << "Flache Böden · voll 7 540 l";
  QTest::newRow("a bucket") << "Boden_flach"
                            << "0,1"
                            << "0,1"
                            << "Flache Böden · voll 0,8 l";
  QTest::newRow("millions") << "Boden_flach"
                            << "20"
                            << "25"
                            << "Flache Böden · voll 7 853 982 l";
  QTest::newRow("shorter than its ends") << "Boden_halbkugel"
                                         << "2"
                                         << "1,5"
                                         << "Halbkugelböden, L über alles";
  QTest::newRow("no number") << "Boden_kloepper"
                             << "1,6"
                             << "3.75"
                             << "Klöpperböden (DIN 28011), L über alles";
  QTest::newRow("empty field") << "Boden_flach"
                               << ""
                               << "3,75"
                               << "Flache Böden";
  QTest::newRow("no size") << "Boden_flach"
                           << "0"
                           << "3,75"
                           << "Flache Böden";
}

// The line under the menu bar gives the full content of the tank as it is
// typed, and nothing where the fields give no tank.
void WindowMenuTest::fullContentFollowsFields()
{
  QFETCH(QString, ends);
  QFETCH(QString, D);
  QFETCH(QString, L);
  QFETCH(QString, line);
  const auto form = OpenForm1();
  Item(*form, ends.toLatin1().constData()).trigger();
  auto& d = Child<QLineEdit>(*form, "D");
  auto& l = Child<QLineEdit>(*form, "L");
  d.setFocus();
  d.selectAll();
  QTest::keyClicks(&d, D); // typed: the line follows each key
  if (D.isEmpty())
    QTest::keyClick(&d, Qt::Key_Backspace);
  l.setText(L);
  QCOMPARE(LineText(*form), line);
}

// "über alles" is explained where it is met: on the length and the line.
void WindowMenuTest::overAllExplained()
{
  const auto form = OpenForm1();
  for (const char* name : {"L", "lbl_Boden"}) {
    const QString tip = Child<QWidget>(*form, name).toolTip();
    for (const char* word : {"über alles", "Scheitel", "außen"})
      QVERIFY2(tip.contains(QString::fromUtf8(word)), qPrintable(tip));
  }
}

// "Inhalt berechnen" computes the tank with the chosen ends: what the
// calculation gives for them, to the digit, or its message.
void WindowMenuTest::endsComputed()
{
  const auto form = OpenForm1();
  Item(*form, "Boden_kloepper").trigger();
  SetInputs(*form, QStringLiteral("80"), QStringLiteral("1,6"), QStringLiteral("3,75"));
  MessageCatcher catcher;
  form->cmd_start_Click();
  const ContentResult expected = TankContent(80, {.diameter = 1.6, .length = 3.75, .ends = KloepperEnds});
  const ContentResult flat = CylinderContent(80, 1.6, 3.75);
  auto& litres = Child<QLineEdit>(*form, "txt_Liter");
  QCOMPARE(expected.kind, ContentKind::Partial);
  QCOMPARE(litres.text(), QString::fromStdString(NumberToText(expected.litres)));
  QVERIFY(litres.text() != QString::fromStdString(NumberToText(flat.litres)));
  QVERIFY(std::abs(form->State().FillPercent - expected.percent) < 1e-12);
  QCOMPARE(catcher.count, 0);
}

// A tank shorter than its two ends: the message names the shortest length.
void WindowMenuTest::tooShort()
{
  const auto form = OpenForm1();
  Item(*form, "Boden_halbkugel").trigger();
  SetInputs(*form, QStringLiteral("50"), QStringLiteral("2"), QStringLiteral("1,5"));
  MessageCatcher catcher;
  form->cmd_start_Click();
  QCOMPARE(catcher.count, 1);
  QVERIFY2(catcher.text.contains(QStringLiteral("Halbkugelböden")), qPrintable(catcher.text));
  QVERIFY2(catcher.text.contains(QStringLiteral("mindestens 2 m")), qPrintable(catcher.text));
  QVERIFY(Child<QLineEdit>(*form, "txt_Liter").text().isEmpty());
  // Upright, the height is named.
  Item(*form, "Form_stehend").trigger();
  form->cmd_start_Click();
  QCOMPARE(catcher.count, 2);
  QVERIFY2(catcher.text.contains(QStringLiteral("Tankhöhe H über alles mindestens 2 m")), qPrintable(catcher.text));
}

// Litres of flat ends do not stay beside the name of dished ones.
void WindowMenuTest::endsClearStaleResult()
{
  const auto form = OpenForm1();
  SetInputs(*form, QStringLiteral("80"), QStringLiteral("2"), QStringLiteral("6,25"));
  form->cmd_start_Click();
  auto& litres = Child<QLineEdit>(*form, "txt_Liter");
  auto& timer = Child<StepTimer>(*form, "Timer1");
  QVERIFY(timer.IsEnabled());
  QTest::qWait(60); // the needle is on its way
  Item(*form, "Boden_kloepper").trigger();
  QVERIFY(litres.text().isEmpty());
  QVERIFY(!timer.IsEnabled());
  QCOMPARE(Child<QLabel>(*form, "lbl_MEM").text(), QStringLiteral("Füllstand"));
  QCOMPARE(Child<TwipsLine>(*form, "SecZ").End(), (TwipsPoint{6697, 2005})); // back on 0 %
  QCOMPARE(form->State().FillPercent, 0.0);

  // Choosing the ends already chosen keeps the result.
  litres.setText(QStringLiteral("1234"));
  Item(*form, "Boden_kloepper").trigger();
  QCOMPARE(litres.text(), QStringLiteral("1234"));
}

void WindowMenuTest::endsRemembered_data()
{
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("line");
  QTest::addColumn<QString>("checked");
  QTest::newRow("kloepper") << "kloepper"
                            << "Klöpperböden (DIN 28011), L über alles · voll 7 104 l"
                            << "Boden_kloepper";
  QTest::newRow("ellipse") << "ellipse"
                           << "Elliptische Böden (2:1), L über alles · voll 7 004 l"
                           << "Boden_ellipse";
  QTest::newRow("unknown") << "gewoelbt"
                           << "Flache Böden · voll 7 540 l"
                           << "Boden_flach";
  QTest::newRow("empty") << ""
                         << "Flache Böden · voll 7 540 l"
                         << "Boden_flach";
}

// The ends come back at the next start; a stored name that is none falls
// back to flat ends and the inputs stay.
void WindowMenuTest::endsRemembered()
{
  QFETCH(QString, stored);
  QFETCH(QString, line);
  QFETCH(QString, checked);
  Store(stored, QStringLiteral("0"));
  {
    const auto form = OpenForm1();
    QCOMPARE(LineText(*form), line);
    QVERIFY(Item(*form, checked.toLatin1().constData()).isChecked());
    QCOMPARE(Child<QLineEdit>(*form, "h").text(), QStringLiteral("70"));
    QCOMPARE(Child<QLineEdit>(*form, "D").text(), QStringLiteral("1,6"));
    QCOMPARE(Child<QLineEdit>(*form, "L").text(), QStringLiteral("3,75"));
    Item(*form, "Boden_korbbogen").trigger();
    form->close();
  }
  QCOMPARE(Stored("Boden"), QStringLiteral("korbbogen"));
  const auto again = OpenForm1();
  QCOMPARE(again->Ends(), KorbbogenEnds);
  QVERIFY(Item(*again, "Boden_korbbogen").isChecked());
}

// "Hoher Kontrast": black on white, thick separators, a dark needle, and a
// gauge label that reads at 7:1 or better on the dial; remembered.
void WindowMenuTest::highContrast()
{
  const auto form = OpenForm1();
  QVERIFY(GaugeLabelContrast(*form) < 7.0); // orange on the dial
  auto& item = Item(*form, "HoherKontrast");
  QVERIFY(item.isCheckable() && !item.isChecked());
  item.trigger();
  QVERIFY(form->HighContrast());
  for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    QCOMPARE(form->palette().color(role), QColor(Qt::black));
  for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
    QCOMPARE(form->palette().color(role), QColor(Qt::white));
  QVERIFY(Child<TwipsLine>(*form, "Line1").LineWidth() >= 3);
  QVERIFY(Child<TwipsLine>(*form, "SecZ").Colour().lightness() < 40);
  const double contrast = GaugeLabelContrast(*form);
  QVERIFY2(contrast >= 7.0, qPrintable(QString::number(contrast)));
  QVERIFY(TextsBlack(*form));
  Item(*form, "Herstellertabelle").trigger(); // its dialog in the same colours
  auto* chartDialog = form->findChild<QDialog*>(QStringLiteral("HerstellertabelleDialog"));
  QVERIFY(chartDialog);
  QCOMPARE(chartDialog->palette().color(QPalette::Mid), QColor(Qt::black));
  chartDialog->reject();
  QVERIFY(ZoneEdge(*form) < 30); // black, as a JPEG keeps it
  // Fields and buttons stand out from the window at 3:1 at least (WCAG 2.1, 1.4.11).
  for (const char* control : {"h", "D", "L", "txt_Liter", "cmd_start", "cmd_formel", "cmd_Bild"}) {
    const double border = BorderContrast(Child<QWidget>(*form, control));
    QVERIFY2(border >= 3.0, qPrintable(QStringLiteral("%1: %2").arg(control).arg(border)));
  }
  // The black needle under the black label is broken by the label's white halo.
  QVERIFY2(NeedleBrokenByLabel(*form) > 0.2, qPrintable(QString::number(NeedleBrokenByLabel(*form))));
  QCOMPARE(ChartGridLine(*form), 0);
  form->close();
  QCOMPARE(Stored("Kontrast"), QStringLiteral("1"));

  const auto again = OpenForm1();
  QVERIFY(again->HighContrast());
  QVERIFY(Item(*again, "HoherKontrast").isChecked());
  Item(*again, "HoherKontrast").trigger();
  QCOMPARE(Child<TwipsLine>(*again, "SecZ").Colour(), QColor(255, 0, 0));
  QCOMPARE(Child<TwipsLine>(*again, "Line1").LineWidth(), 1);
  QVERIFY(!TextsBlack(*again));
  QVERIFY(ZoneEdge(*again) > 150);
  QVERIFY(BorderContrast(Child<QWidget>(*again, "h")) < 3.0); // the normal look stays Fusion's
  QCOMPARE(NeedleBrokenByLabel(*again), 0.0);
  QVERIFY(ChartGridLine(*again) > 150);
}

void WindowMenuTest::forms_data()
{
  QTest::addColumn<QString>("form");
  QTest::addColumn<QString>("ends");
  QTest::addColumn<QString>("L"); // typed into the third field
  QTest::addColumn<QString>("h");
  QTest::addColumn<QString>("litres"); // as the command line gives them
  QTest::addColumn<QString>("caption");
  QTest::addColumn<bool>("lengthUsed");
  QTest::addColumn<QString>("line");
  QTest::addColumn<int>("chartRows"); // of "Peiltabelle…", one a centimetre up to the full height
  // pegulon --form stehend --boden kloepper --liter 120 1,6 2,5, and so on.
  QTest::newRow("upright, Klöpper") << "Form_stehend"
                                    << "Boden_kloepper"
                                    << "2,5"
                                    << "120"
                                    << "2194,73795933706"
                                    << "Tankhöhe H über alles [m]:" << true
                                    << "Stehender Tank, Klöpperböden (DIN 28011), H über alles · voll 4 591 l" << 251;
  QTest::newRow("upright, flat") << "Form_stehend"
                                 << "Boden_flach"
                                 << "2,5"
                                 << "120"
                                 << "2412,74315795696"
                                 << "Tankhöhe H über alles [m]:" << true
                                 << "Stehender Tank, Flache Böden · voll 5 027 l" << 251;
  QTest::newRow("upright, hemispheres") << "Form_stehend"
                                        << "Boden_halbkugel"
                                        << "2,5"
                                        << "30"
                                        << "197,920337176157"
                                        << "Tankhöhe H über alles [m]:" << true
                                        << "Stehender Tank, Halbkugelböden, H über alles · voll 3 954 l" << 251;
  // A sphere has no length: what the field holds is not read.
  QTest::newRow("sphere") << "Form_kugel"
                          << "Boden_kloepper"
                          << "keine"
                          << "80"
                          << "1474,45415208481"
                          << "Tanklänge L [m]:" << false << "Kugeltank · voll 4 189 l" << 201;
  QTest::newRow("lying again") << "Form_liegend"
                               << "Boden_kloepper"
                               << "3,75"
                               << "80"
                               << "3551,90598568785"
                               << "Tanklänge L [m]:" << true << "Klöpperböden (DIN 28011), L über alles · voll 7 104 l"
                               << 161;
}

// Tank → Form: the digits of the command line for the same tank, the
// captions and the line of the form, and the length field off for a sphere
// with a tool tip that says why.
void WindowMenuTest::forms()
{
  QFETCH(QString, form);
  QFETCH(QString, ends);
  QFETCH(QString, L);
  QFETCH(QString, h);
  QFETCH(QString, litres);
  QFETCH(QString, caption);
  QFETCH(bool, lengthUsed);
  QFETCH(QString, line);
  const auto window = OpenForm1();
  Item(*window, "Form_stehend").trigger(); // from another form than the row's
  Item(*window, ends.toLatin1().constData()).trigger();
  Item(*window, form.toLatin1().constData()).trigger();
  QVERIFY(Item(*window, form.toLatin1().constData()).isChecked());
  SetInputs(*window, h, form == QLatin1String("Form_kugel") ? QStringLiteral("2") : QStringLiteral("1,6"), L);
  MessageCatcher catcher;
  window->cmd_start_Click();
  QCOMPARE(catcher.count, 0);
  QCOMPARE(Child<QLineEdit>(*window, "txt_Liter").text(), litres);
  auto& label = Child<QLabel>(*window, "Label3");
  QCOMPARE(label.text(), caption);
  const int ink = label.fontMetrics().boundingRect(caption).right() + 1;
  QVERIFY2(ink <= label.width(), qPrintable(QStringLiteral("%1 px for %2 px").arg(ink).arg(label.width())));
  const TwipsRect box = TwipsGeometryOf(label);
  QVERIFY(box.left + box.width < Child<TwipsLine>(*window, "Line1").Start().x); // clear of the line
  auto& length = Child<QLineEdit>(*window, "L");
  QCOMPARE(length.isEnabled(), lengthUsed);
  QCOMPARE(QAccessible::queryAccessibleInterface(&length)->text(QAccessible::Name),
           caption.startsWith(QStringLiteral("Tankhöhe")) ? QStringLiteral("Tankhöhe H über alles in Metern")
                                                          : QStringLiteral("Tanklänge L in Metern"));
  if (!lengthUsed)
    QVERIFY2(length.toolTip().contains(QStringLiteral("Kugel hat keine Länge")), qPrintable(length.toolTip()));
  else
    QVERIFY2(length.toolTip().contains(QStringLiteral("über alles")), qPrintable(length.toolTip()));
  QVERIFY(Child<QLineEdit>(*window, "D").isEnabled());
  QCOMPARE(LineText(*window), line);
  QFETCH(int, chartRows);
  window->OpenDipChart();
  QCOMPARE(catcher.count, 0);
  auto& chart = Child<QTableView>(*window, "tbl_Peiltabelle");
  QCOMPARE(chart.model()->rowCount(), chartRows);
}

// The form comes back at the next start, with its caption; an unknown
// stored form is a lying tank.
void WindowMenuTest::formRemembered()
{
  {
    const auto form = OpenForm1();
    Item(*form, "Form_stehend").trigger();
    form->close();
  }
  QCOMPARE(Stored("Form"), QStringLiteral("stehend"));
  {
    const auto again = OpenForm1();
    QCOMPARE(again->Choice().form, TankForm::Upright);
    QVERIFY(Item(*again, "Form_stehend").isChecked());
    QCOMPARE(Child<QLabel>(*again, "Label3").text(), QStringLiteral("Tankhöhe H über alles [m]:"));
  }
  QSettings(SettingsFile(), QSettings::IniFormat).setValue(QStringLiteral("Optionen/Form"), QStringLiteral("schief"));
  const auto unknown = OpenForm1();
  QCOMPARE(unknown->Choice().form, TankForm::Lying);
  QVERIFY(Item(*unknown, "Form_liegend").isChecked());
}

// "Anzahl der Tanks…": three linked tanks hold three times the litres at
// the same percent, as --anzahl 3 does; remembered.
void WindowMenuTest::linkedTanks()
{
  {
    const auto form = OpenForm1();
    Item(*form, "Boden_kloepper").trigger();
    SetInputs(*form, QStringLiteral("80"), QStringLiteral("1,6"), QStringLiteral("3,75"));
    Item(*form, "Anzahl").trigger();
    auto* dialog = form->findChild<QInputDialog*>(QStringLiteral("AnzahlDialog"));
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->intValue(), 1);
    QCOMPARE(dialog->intMaximum(), 20);
    dialog->setIntValue(3);
    dialog->accept();
    MessageCatcher catcher;
    form->cmd_start_Click();
    QCOMPARE(Child<QLineEdit>(*form, "txt_Liter").text(), QStringLiteral("10655,7179570635")); // --anzahl 3
    QVERIFY(std::abs(form->State().FillPercent - 50.0) < 1e-12);
    QCOMPARE(LineText(*form), QStringLiteral("Klöpperböden (DIN 28011), L über alles, 3 Tanks · voll 21 311 l"));
    form->close();
  }
  QCOMPARE(Stored("Anzahl"), QStringLiteral("3"));
  const auto again = OpenForm1();
  QCOMPARE(again->Choice().count, 3);
}

namespace {

QString WriteChart(const QString& name, const QByteArray& text)
{
  const QString path = QFileInfo(SettingsFile()).absolutePath() + u'/' + name;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
    qFatal("cannot write %s", qPrintable(path));
  return path;
}

MakerChartDialog& OpenChartDialog(Form1& form)
{
  Item(form, "Herstellertabelle").trigger();
  // One closed before may wait for its deletion.
  for (auto* dialog : form.findChildren<MakerChartDialog*>(QStringLiteral("HerstellertabelleDialog")))
    if (dialog->isVisible())
      return *dialog;
  qFatal("no dialog for the maker's chart");
}

void ChooseFile(MakerChartDialog& dialog, const QString& path)
{
  dialog.SetFileChooser([path] { return path; });
  Child<QPushButton>(dialog, "cmd_Datei").click();
}

} // namespace

// "Peiltabelle des Herstellers…": the file's rows are shown before they are
// used; then the content is the chart's (as --tabelle computes it), D and L
// are off, the line names the chart and the number of tanks, and the chart
// is remembered without its file. "Keine Herstellertabelle" goes back.
void WindowMenuTest::makerChart()
{
  const QString path = WriteChart(QStringLiteral("batterie.csv"), "Höhe;Liter\n0;0\n50;400\n100;900,5\n150;1400\n");
  {
    const auto form = OpenForm1();
    MakerChartDialog& dialog = OpenChartDialog(*form);
    auto& use = Child<QPushButton>(dialog, "cmd_Verwenden");
    QVERIFY(!use.isEnabled());
    QVERIFY(!Child<QPushButton>(dialog, "cmd_Keine").isVisible());
    ChooseFile(dialog, path);
    auto& rows = Child<QTableWidget>(dialog, "tbl_Herstellertabelle");
    QCOMPARE(rows.rowCount(), 4);
    QCOMPARE(rows.item(2, 0)->text(), QStringLiteral("100"));
    QCOMPARE(rows.item(2, 1)->text(), QStringLiteral("900,5"));
    QCOMPARE(rows.item(2, 1)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("900,5 Liter"));
    QCOMPARE(Child<QLabel>(dialog, "lbl_Datei").text(), path);
    QVERIFY(use.isEnabled());
    QVERIFY(Child<QLineEdit>(*form, "D").isEnabled()); // nothing changes before "Verwenden"
    use.click();

    QVERIFY(!Child<QLineEdit>(*form, "D").isEnabled());
    QVERIFY(!Child<QLineEdit>(*form, "L").isEnabled());
    QVERIFY(Child<QLineEdit>(*form, "D").toolTip().contains(QStringLiteral("Peiltabelle des Herstellers")));
    QCOMPARE(LineText(*form), QStringLiteral("Peiltabelle des Herstellers batterie.csv, 1 Tank · voll 1 400 l"));
    for (const char* name : {"Form_liegend", "Form_stehend", "Form_kugel"})
      QVERIFY(!Item(*form, name).isChecked());
    Child<QLineEdit>(*form, "h").setText(QStringLiteral("75"));
    Child<QLineEdit>(*form, "D").setText(QStringLiteral("kein D")); // not read
    MessageCatcher catcher;
    form->cmd_start_Click();
    QCOMPARE(catcher.count, 0);
    QCOMPARE(Child<QLineEdit>(*form, "txt_Liter").text(), QStringLiteral("650,25"));
    Child<QLineEdit>(*form, "h").setText(QStringLiteral("151"));
    form->cmd_start_Click();
    QCOMPARE(catcher.count, 1);
    QVERIFY2(catcher.text.contains(QStringLiteral("150 cm")), qPrintable(catcher.text));
    // "Peiltabelle…" lists the chart from 0 to 150 cm, between its rows in
    // straight lines, and three linked tanks hold three times as much.
    form->OpenDipChart();
    QCOMPARE(catcher.count, 1);
    auto& chart = Child<QTableView>(*form, "tbl_Peiltabelle");
    QCOMPARE(chart.model()->rowCount(), 151);
    QCOMPARE(chart.model()->index(75, 1).data().toString(),
             QStringLiteral("650,2")); // as --tabelle … --peiltabelle prints it
    QVERIFY(Child<QLabel>(*form, "lbl_Tank").text().contains(QStringLiteral("batterie.csv")));
    form->SetCount(3);
    QCOMPARE(chart.model()->index(75, 1).data().toString(), QStringLiteral("1950,8"));
    const MakerChartChoice used = *form->Choice().maker;
    form->SetForm(TankForm::Lying); // back to the geometry: the maker's chart goes
    QVERIFY(!chart.window()->isVisible());
    form->SetMakerChart(used);
    form->SetCount(1);
    form->close();
  }
  QVERIFY(QFile::remove(path)); // the settings keep the rows themselves
  const auto again = OpenForm1();
  QCOMPARE(LineText(*again), QStringLiteral("Peiltabelle des Herstellers batterie.csv, 1 Tank · voll 1 400 l"));
  MakerChartDialog& dialog = OpenChartDialog(*again);
  QCOMPARE(Child<QTableWidget>(dialog, "tbl_Herstellertabelle").rowCount(), 4);
  Child<QPushButton>(dialog, "cmd_Keine").click();
  QVERIFY(Child<QLineEdit>(*again, "D").isEnabled());
  QVERIFY(!again->Choice().maker);
  QVERIFY(Item(*again, "Form_liegend").isChecked());

  // A name too long for the line gives way in its middle.
  const QString longPath = WriteChart(QStringLiteral("tabelle-des-herstellers-fuer-die-tankbatterie-im-keller-unter-"
                                                     "der-treppe-gemessen-im-jahr-2024.csv"),
                                      "0;0\n100;1000\n");
  {
    MakerChartDialog& dialog = OpenChartDialog(*again);
    ChooseFile(dialog, longPath);
    Child<QPushButton>(dialog, "cmd_Verwenden").click();
    auto& line = Child<QLabel>(*again, "lbl_Boden");
    QVERIFY2(line.fontMetrics().horizontalAdvance(line.text()) <= line.width(), qPrintable(line.text()));
    QVERIFY2(line.text().contains(QStringLiteral("tabelle-des-")) && line.text().contains(QStringLiteral("…")) &&
                 line.text().endsWith(QStringLiteral("2024.csv, 1 Tank · voll 1 000 l")),
             qPrintable(line.text()));
    QCOMPARE(line.toolTip(), longPath);
  }
  QVERIFY(QFile::remove(longPath));
}

void WindowMenuTest::makerChartRefused_data()
{
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QString>("message");
  QTest::newRow("height falls") << QByteArray("0;0\n50;400\n40;500\n") << "Zeile 3";
  QTest::newRow("one row") << QByteArray("0;0\n") << "";
  QTest::newRow("no number") << QByteArray("0;0\n50;abc\x01\n") << "Zeile 2";
}

// A file that is no chart is named with the reason, and nothing changes:
// the chart shown before stays and can still be used.
void WindowMenuTest::makerChartRefused()
{
  QFETCH(QByteArray, text);
  QFETCH(QString, message);
  const QString good = WriteChart(QStringLiteral("gut.csv"), "0;0\n100;1000\n");
  const QString bad = WriteChart(QStringLiteral("schlecht.csv"), text);
  const auto form = OpenForm1();
  MakerChartDialog& dialog = OpenChartDialog(*form);
  ChooseFile(dialog, good);
  ChooseFile(dialog, bad);
  auto& problem = Child<QLabel>(dialog, "lbl_Fehler");
  QVERIFY(problem.isVisible());
  QVERIFY2(problem.text().startsWith(QStringLiteral("„") + bad + QStringLiteral("“: ")), qPrintable(problem.text()));
  QVERIFY2(problem.text().contains(message), qPrintable(problem.text()));
  QVERIFY(!problem.text().contains(QChar(1)));
  QCOMPARE(Child<QTableWidget>(dialog, "tbl_Herstellertabelle").rowCount(), 2);
  QCOMPARE(Child<QLabel>(dialog, "lbl_Datei").text(), good);
  ChooseFile(dialog, QStringLiteral("/kein/solcher/ordner/tabelle.csv"));
  QVERIFY(problem.text().contains(QStringLiteral("lässt sich nicht lesen")));
  Child<QPushButton>(dialog, "cmd_Abbrechen").click();
  QVERIFY(!form->Choice().maker);
  QVERIFY(Child<QLineEdit>(*form, "D").isEnabled());
}

void WindowMenuTest::about()
{
  const auto form = OpenForm1();
  MessageCatcher catcher;
  Item(*form, "UeberPegulon").trigger();
  QCOMPARE(catcher.count, 1);
  QCOMPARE(catcher.title, QStringLiteral("Über Pegulon"));
  QVERIFY2(catcher.text.startsWith(QStringLiteral("Pegulon " PEGULON_VERSION)), qPrintable(catcher.text));
  QVERIFY(catcher.text.contains(QStringLiteral("GPL-3.0-or-later")));
  QVERIFY(!catcher.text.contains(QStringLiteral("http")) && !catcher.text.contains(QStringLiteral("www")));
}

void WindowMenuTest::dialogsInTheWindowFont_data()
{
  QTest::addColumn<QString>("item"); // of the menu, or "cmd_start" for the message of a height too large
  QTest::newRow("Über Pegulon") << "UeberPegulon";
  QTest::newRow("Peiltabelle des Herstellers") << "Herstellertabelle";
  QTest::newRow("Anzahl der Tanks") << "Anzahl";
  QTest::newRow("a message") << "cmd_start";
}

// Every dialog the main window opens, and its texts, are in the window's
// font, not in the application's.
void WindowMenuTest::dialogsInTheWindowFont()
{
  QFETCH(QString, item);
  const auto form = OpenForm1();
  QVERIFY(form->font() != QApplication::font());
  QFont seen;
  QString labelFamily;
  QTimer poll;
  connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(window);
      if (!dialog || !dialog->isVisible())
        continue;
      seen = dialog->font();
      if (const auto* label = dialog->findChild<QLabel*>())
        labelFamily = label->font().family();
      dialog->reject();
    }
  });
  poll.start(5);
  if (item == QLatin1String("cmd_start")) {
    Child<QLineEdit>(*form, "h").setText(QStringLiteral("999")); // above the tank
    Child<QPushButton>(*form, "cmd_start").click();
  } else
    Item(*form, item.toLatin1().constData()).trigger();
  QTRY_VERIFY(!labelFamily.isEmpty());
  QCOMPARE(seen, form->font());
  QCOMPARE(labelFamily, form->font().family());
}

// "Über Pegulon" names every tank the program computes.
void WindowMenuTest::aboutNamesEveryShape()
{
  const auto form = OpenForm1();
  MessageCatcher catcher;
  Item(*form, "UeberPegulon").trigger();
  for (const char* shape : {"liegende", "stehende", "flachen Böden", "Klöpper", "Korbbogen", "Halbkugel",
                            "elliptischen", "Kugel", "Peiltabelle", "Herstellers", "Batterie", "verbundener Tanks"})
    QVERIFY2(catcher.text.contains(QString::fromUtf8(shape)), shape);
}

// Qt's own menus and dialogs speak German too, once the window is shown.
void WindowMenuTest::qtTextsInGerman()
{
  const auto form = OpenActiveForm1();
  auto& field = *form->findChild<QLineEdit*>(QStringLiteral("h"));
  const auto contextMenuTexts = [&field] {
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
      texts << action->text();
    return texts.join(u'|');
  };
  QTRY_VERIFY2(contextMenuTexts().contains(QStringLiteral("Alles auswählen")), qPrintable(contextMenuTexts()));
}

PEGULON_TEST_MAIN(WindowMenuTest)
#include "window_menu_test.moc"
