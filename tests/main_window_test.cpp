// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"
#include "surface/light_palette.h"
#include "surface/placement.h"
#include "surface/step_timer.h"
#include "surface/twips_line.h"
#include "surface/twips_picture.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QSettings>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>

using namespace pegulon;
using namespace pegulon::test;

// Drives the tank calculator's main window as a user would and compares what it shows with fixed
// values. A test opens the form, finds controls by object name, acts through mouse, key or input
// method events or a direct call of cmd_start_Click, then reads texts, geometry, state, timer or
// grabbed pixels. Functions ending in _data supply rows, and the test of the same name runs once
// for each row. A calculation fills txt_Liter and starts Timer1; clip appears only when that sweep
// has ended, so tests that need clip wait for it. Stored settings are cleared before each run,
// because closing the window writes them.
class MainWindowTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void layout_data();
  void layout();
  void lines();
  void settingsAtStart();
  void drawingOrder();
  void resetAll();
  void keyFilter_data();
  void keyFilter();
  void keyFilterWithoutCharacters();
  void pasteIsNotFiltered();
  void inputMethod_data();
  void inputMethod();
  void calculation_data();
  void calculation();
  void fullWithoutContent_data();
  void fullWithoutContent();
  void resultShowsItsStart();
  void messageBox();
  void clipboard();
  void tabOrder_data();
  void tabOrder();
  void symbolsPressedBySpace();
  void symbolShowsFocus();
  void quitShortcut_data();
  void quitShortcut();
  void enterAndEscapeDoNothing();
  void resizeKeepsControls();
  void exitSymbol();
  void darkScheme();
  void programLook();
  void textsFit_data();
  void textsFit();
  void resultShowsEveryDigit();
  void fieldsInheritTheWindowFont();
};

// Qt Test calls this before each test function and each data row. Without it the h values that the
// closing tests store, such as 44, 55 and 33, would be the start values of the next form.
void MainWindowTest::init() { ForgetSettings(); }

// Positions and sizes are in twips, at 15 to the pixel: cmd_start at 2160, 240 with 1575 by 375 is
// the 105 by 25 pixel button at 144, 16. The pixel positions in darkScheme follow from these rows,
// so a changed row means changed positions there.
void MainWindowTest::layout_data()
{
  QTest::addColumn<QString>("name");
  QTest::addColumn<float>("left");
  QTest::addColumn<float>("top");
  QTest::addColumn<float>("width");
  QTest::addColumn<float>("height");
  const auto row = [](const char* name, float left, float top, float width, float height) {
    QTest::newRow(name) << QString::fromLatin1(name) << left << top << width << height;
  };
  row("Label2", 120, 60, 1215, 315);
  row("h", 120, 300, 1815, 315);
  row("Label1", 120, 720, 1995, 315);
  row("D", 120, 960, 1815, 315);
  row("Label3", 120, 1380, 1575, 315);
  row("L", 120, 1620, 1815, 315);
  row("cmd_start", 2160, 240, 1575, 375);
  row("Label4", 2160, 720, 1215, 315);
  row("txt_Liter", 2160, 960, 1575, 375);
  row("clip", 2340, 1380, 1200, 1005);
  row("cmd_Bild", 3960, 240, 795, 375);
  row("cmd_formel", 4800, 240, 795, 375);
  row("Image1", 3900, 720, 1950, 1320);
  row("Label5", 4080, 2280, 1815, 255);
  row("Image2", 6000, 200, 2220, 2235);
  // The middle is half of 240 further on: 6990 + 120 = 7110 and 1197.5 + 120 = 1317.5, the point
  // where the needle starts in lines(). The fractional top is why the columns hold floats.
  row("ImgMitte", 6990, 1197.5f, 240, 240); // centred on the pivot at load
  row("lbl_MEM", 6540, 810, 1155, 315);
  row("img_exit", 7830, 1920, 600, 615);
}

// Finds the control by the row's name alone, whatever its class, and compares its place in twips.
void MainWindowTest::layout()
{
  QFETCH(QString, name);
  QFETCH(float, left);
  QFETCH(float, top);
  QFETCH(float, width);
  QFETCH(float, height);
  // The form is owned by this local and goes at the end of the test, so each row measures a newly
  // opened window.
  const auto form = OpenForm1();
  QWidget* control = form->findChild<QWidget*>(name);
  QVERIFY(control);
  QCOMPARE(control->objectName(), name);
  TwipsRect rect = TwipsGeometryOf(*control);
  // A picture reports its own place as floats. ImgMitte's top of 1197.5 twips is 79.83 pixels, a
  // value that whole widget pixels could not give back.
  if (auto* picture = qobject_cast<TwipsPicture*>(control))
    rect = {picture->Left(), picture->Top(), picture->Width(), picture->Height()};
  QCOMPARE(rect, (TwipsRect{left, top, width, height}));
}

// Lines are compared by their end points rather than by a rectangle, so they have a test apart
// from layout().
void MainWindowTest::lines()
{
  const auto form = OpenForm1();
  auto& line1 = Child<TwipsLine>(*form, "Line1");
  auto& line2 = Child<TwipsLine>(*form, "Line2");
  auto& needle = Child<TwipsLine>(*form, "SecZ");
  QCOMPARE(line1.Start(), (TwipsPoint{2040, 120}));
  QCOMPARE(line1.End(), (TwipsPoint{2040, 2280}));
  QCOMPARE(line2.Start(), (TwipsPoint{3840, 120}));
  QCOMPARE(line2.End(), (TwipsPoint{3840, 2280}));
  QCOMPARE(line1.LineWidth(), 1);
  // The dividing lines take the palette's text colour and not a fixed black, so they follow the
  // form's palette; the needle's red below is fixed.
  QCOMPARE(line1.Colour(), form->palette().color(QPalette::WindowText));
  QCOMPARE(needle.Colour(), QColor(255, 0, 0));
  QCOMPARE(needle.LineWidth(), 4);
  QCOMPARE(needle.Start(), (TwipsPoint{7110, 1317.5f})); // pivot: middle of the dial
  // From the centre 7110, 1290 that resetAll expects in the state, this tip is 413 to the left and
  // 715 down, a distance of about 825.7, which agrees with the needle radius of 825.
  QCOMPARE(needle.End(), (TwipsPoint{6697, 2005}));      // 0 % mark
}

// Checks the window as it opens with no stored settings: its own geometry first, then the
// captions, the two labels with special colours, the symbols and the timer.
void MainWindowTest::settingsAtStart()
{
  const auto form = OpenForm1();
  QCOMPARE(form->windowTitle(), QStringLiteral("Pegulon"));
  // The layout at the bottom, the menu bar and the ends above it.
  QWidget& layout = LayoutOf(*form);
  // The right edge of Image2 sets the scale: (6000 + 2220) / 15 = 548 pixels, which leaves 20 of
  // the 568 to its right.
  QCOMPARE(layout.size(), QSize(568, 178));
  QCOMPARE(form->width(), 568);
  // QRect::bottom() is y + height - 1, so equality with height() - 1 means that the layout ends
  // flush with the window's lower edge.
  QCOMPARE(layout.geometry().bottom(), form->height() - 1);
  // The menu bar and lbl_Boden share what is left above the 178 pixels of the layout; they may
  // take 60 at most. Their height depends on the font and style, so it has a limit and no exact
  // value.
  QVERIFY2(form->height() - 178 <= 60, qPrintable(QString::number(form->height())));
  // The + 1 makes up for bottom() being the last row inside the rectangle. Here and in the next
  // check it means that the parts touch, with neither a gap nor an overlap.
  QCOMPARE(layout.y(), Child<QWidget>(*form, "lbl_Boden").geometry().bottom() + 1);
  QCOMPARE(Child<QWidget>(*form, "lbl_Boden").y(), Child<QWidget>(*form, "MenuBar").geometry().bottom() + 1);
  QCOMPARE(form->palette().color(QPalette::Window), QColor(Qt::white));
  QVERIFY(!form->windowIcon().isNull());
  QVERIFY(form->windowFlags() & Qt::WindowMaximizeButtonHint);
  // Placed before the frame is known: centred to within the frame's width.
  const QPoint offCentre = form->frameGeometry().center() - form->screen()->availableGeometry().center();
  // The difference between the outer and inner size is what the window manager adds. A platform
  // without frames gives 0 by 0, and the window must then be centred exactly.
  const QSize frame = form->frameGeometry().size() - form->geometry().size();
  QVERIFY2(offCentre.manhattanLength() <= frame.width() + frame.height(), "centred on the screen");

  QCOMPARE(Child<QLabel>(*form, "Label1").text(), QStringLiteral("Tankdurchmesser D [m]:"));
  QCOMPARE(Child<QLabel>(*form, "Label2").text(), QStringLiteral("Füllhöhe h [cm]:"));
  QCOMPARE(Child<QLabel>(*form, "Label3").text(), QStringLiteral("Tanklänge L [m]:"));
  QCOMPARE(Child<QLabel>(*form, "Label4").text(), QStringLiteral("Inhalt V in Litern:"));
  QCOMPARE(Child<QPushButton>(*form, "cmd_start").text(), QStringLiteral("Inhalt berechnen"));
  QCOMPARE(Child<QPushButton>(*form, "cmd_Bild").text(), QStringLiteral("Bild"));
  QCOMPARE(Child<QPushButton>(*form, "cmd_formel").text(), QStringLiteral("Formel"));
  QVERIFY(Child<QLineEdit>(*form, "txt_Liter").text().isEmpty());

  auto& credit = Child<QLabel>(*form, "Label5");
  QVERIFY(credit.text().contains(QStringLiteral("Pegulon")));
  QCOMPARE(credit.palette().color(QPalette::WindowText), QColor(128, 128, 128));
  QCOMPARE(QFontInfo(credit.font()).pixelSize(), 9); // 6.75 points at 96 dpi
  QVERIFY(QFontInfo(credit.font()).family().contains(QStringLiteral("Serif")));

  auto& gaugeLabel = Child<QLabel>(*form, "lbl_MEM");
  QCOMPARE(gaugeLabel.text(), QStringLiteral("Füllstand"));
  // The label is disabled for good, so its orange has to be set in the Disabled colour group; the
  // colour is read from that group below.
  QVERIFY(!gaugeLabel.isEnabled());
  QCOMPARE(gaugeLabel.alignment(), Qt::AlignCenter);
  QCOMPARE(gaugeLabel.palette().color(QPalette::Disabled, QPalette::WindowText), QColor(255, 128, 0));
  // The label lies inside the rectangle of Image2 and in front of it, so a filled background would
  // cover part of the dial.
  QVERIFY(!gaugeLabel.autoFillBackground());

  auto& clip = Child<TwipsPicture>(*form, "clip");
  auto& exit = Child<TwipsPicture>(*form, "img_exit");
  // isVisible() is false for a child of a hidden window too, so this says something only because
  // the form is open.
  QVERIFY(!clip.isVisible());
  QVERIFY(!Child<TwipsPicture>(*form, "Image1").isVisible());
  QCOMPARE(clip.toolTip(), QStringLiteral("in die Zwischenablage kopieren"));
  QCOMPARE(exit.toolTip(), QStringLiteral("EXIT"));
  for (const char* name : {"cmd_start", "clip", "img_exit", "lbl_MEM"})
    QCOMPARE(Child<QWidget>(*form, name).cursor().shape(), Qt::PointingHandCursor);

  // The load step has reset the timer to 10 ms; nothing has enabled it.
  auto& timer = Child<StepTimer>(*form, "Timer1");
  QVERIFY(!timer.IsEnabled());
  QCOMPARE(timer.Interval(), 10);
}

// Later siblings are drawn over earlier ones.
void MainWindowTest::drawingOrder()
{
  const auto form = OpenForm1();
  const QStringList frontToBack{"lbl_MEM", "ImgMitte", "img_exit", "SecZ",   "Image2", "clip",   "Label5",
                                "Line2",   "Line1",    "Image1",   "Label4", "Label3", "Label2", "Label1"};
  // Qt keeps sibling widgets in children() in stacking order, the rearmost first. Objects that are
  // no widgets, such as a layout or a timer, are left out so that the indexes count widgets only.
  QStringList stacking;
  for (QObject* child : LayoutOf(*form).children())
    if (child->isWidgetType())
      stacking.append(child->objectName());
  // Starts one past the last index, so the first name passes wherever it stands. Each later name
  // must then have a smaller index than the one before. A missing name gives -1 and fails on the
  // lower limit.
  qsizetype previous = stacking.size();
  for (const QString& name : frontToBack) {
    const qsizetype index = stacking.indexOf(name);
    QVERIFY2(index >= 0 && index < previous, qPrintable(name));
    previous = index;
  }
  // Buttons and fields lie above the surface.
  for (const char* name : {"h", "D", "L", "txt_Liter", "cmd_start", "cmd_Bild", "cmd_formel"})
    QVERIFY2(stacking.indexOf(QString::fromLatin1(name)) > stacking.indexOf(QStringLiteral("lbl_MEM")), name);
}

// Puts each value that a reset could touch to something else first, so that a check cannot pass on
// a value left from opening the form.
void MainWindowTest::resetAll()
{
  const auto form = OpenForm1();
  auto& needle = Child<TwipsLine>(*form, "SecZ");
  auto& dot = Child<TwipsPicture>(*form, "ImgMitte");
  auto& clip = Child<TwipsPicture>(*form, "clip");
  auto& timer = Child<StepTimer>(*form, "Timer1");
  auto& gaugeLabel = Child<QLabel>(*form, "lbl_MEM");

  // A reference to the form's own state: writing through it changes the form, and the comparisons
  // after ResetAll read the new values without fetching it again.
  WindowState& state = form->State();
  state = WindowState{1, 2, 3, 42.5, 17, 99.0};
  needle.SetStart({10, 20});
  needle.SetEnd({7281, 484});
  dot.SetLeft(0);
  dot.SetTop(0);
  clip.show();
  gaugeLabel.setText(QStringLiteral("42,5 % voll"));
  // Both the interval and the running flag are set away from their start values. The reset must
  // bring back the first, 10 ms, and leave the second alone.
  timer.SetInterval(1000);
  timer.SetEnabled(true);

  form->ResetAll();
  QCOMPARE(state.FillPercent, 0.0);
  QCOMPARE(state.TickCount, std::int16_t{0});
  QCOMPARE(state.NeedleRadius, 825.0f);
  QCOMPARE(state.NeedleCentreX, 7110.0f);
  // The centre kept in the state lies at 1290, while the drawn line starts at 1317.5. They are two
  // values and both are checked; do not derive one from the other.
  QCOMPARE(state.NeedleCentreY, 1290.0f);
  QCOMPARE(state.CylinderRadius, 99.0); // not touched
  QCOMPARE(timer.Interval(), 10);
  QVERIFY(timer.IsEnabled()); // a running sweep is not stopped
  QVERIFY(!clip.isVisible());
  QCOMPARE(needle.Start(), (TwipsPoint{7110, 1317.5f}));
  // Only the start point goes back to the pivot. The end is still the one set above and not the 0
  // % mark 6697, 2005 of a new form.
  QCOMPARE(needle.End(), (TwipsPoint{7281, 484})); // the tip stays
  QCOMPARE(dot.Left(), 6990.0f);
  QCOMPARE(dot.Top(), 1197.5f);
  QCOMPARE(gaugeLabel.text(), QStringLiteral("Füllstand"));
}

namespace {

// A typed character as the platform delivers it: control characters come
// with Ctrl and their letter key.
void TypeCharacter(QWidget& field, QChar c)
{
  // Backspace is character 8 and would fall under the control characters as Ctrl+H, so it is taken
  // out here and sent as its own key below.
  if (c.unicode() < 32 && c != u'\b') {
    // Control characters count from 1 for A: \x03 gives Key_A + 3 - 1 = Key_C, and \n, which is
    // 10, gives Key_J. A newline in a row therefore arrives as Ctrl+J and not as the Return key.
    QTest::sendKeyEvent(QTest::Click, &field, Qt::Key(Qt::Key_A + c.unicode() - 1), QString(c), Qt::ControlModifier);
    return;
  }
  // Qt's key codes for letters are those of the capitals, hence toUpper(). The text sent along
  // keeps the character as typed.
  const Qt::Key key = c == u'\b' ? Qt::Key_Backspace : Qt::Key(c.toUpper().unicode());
  QTest::sendKeyEvent(QTest::Click, &field, key, QString(c), Qt::NoModifier);
}

} // namespace

// Rows give the field, its text beforehand, the characters typed and the text expected. The input
// fields h, D and L keep digits and the comma; the other characters vanish one by one while the
// rest of the typing goes on.
void MainWindowTest::keyFilter_data()
{
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("after");
  QTest::newRow("digits and comma") << "h"
                                    << ""
                                    << "80,5"
                                    << "80,5";
  // A point is dropped and not turned into a comma, so 6.25 becomes 625, a hundred times the value
  // meant.
  QTest::newRow("point") << "h"
                         << ""
                         << "6.25"
                         << "625";
  QTest::newRow("minus, space, letters") << "D"
                                         << ""
                                         << "-1 m"
                                         << "1";
  // The E goes as any other letter does: +1E5 leaves 15. Exponents can reach the calculation only
  // by another way than typing, as in the overflow row of calculation_data.
  QTest::newRow("plus and exponent") << "L"
                                     << ""
                                     << "+1E5"
                                     << "15";
  // Two backspaces take 123 down to 1, then the 4 is added behind it. Backspace is a control
  // character that the filter has to let through.
  QTest::newRow("backspace") << "h"
                             << "123"
                             << "\b\b4"
                             << "14";
  QTest::newRow("umlaut, euro, tab-free symbols") << "h"
                                                  << "" << QStringLiteral("7ä€§8") << "78";
  QTest::newRow("newline and return") << "L"
                                      << "6"
                                      << "\n\r"
                                      << "6";
  QTest::newRow("Ctrl+C, Ctrl+X") << "h"
                                  << "42"
                                  << "\x03\x18"
                                  << "42";
  QTest::newRow("Ctrl+V, Ctrl+Z") << "D"
                                  << "2"
                                  << "\x16\x1a"
                                  << "2";
  // If Ctrl+A selected the text, the 3 would replace it and leave "3". The literal is split
  // because \x013 would be read as one longer hexadecimal escape.
  QTest::newRow("Ctrl+A does not select") << "h"
                                          << "12"
                                          << "\x01"
                                             "3"
                                          << "123";
  // txt_Liter has no filter: letters, the point, the minus and the space all stay. The clipboard
  // test uses this to add a unit to the result.
  QTest::newRow("result field takes anything") << "txt_Liter"
                                               << "" << QStringLiteral("ab.-ä 1") << QStringLiteral("ab.-ä 1");
}

// The characters go in one at a time, as key events, because the filter works on single keys.
void MainWindowTest::keyFilter()
{
  QFETCH(QString, field);
  QFETCH(QString, before);
  QFETCH(QString, typed);
  QFETCH(QString, after);
  const auto form = OpenForm1();
  auto* edit = form->findChild<QLineEdit*>(field);
  QVERIFY(edit);
  // setText() leaves the cursor at the end, so typed characters follow the text already there. It
  // is also not typing, so the filter does not touch the start text.
  edit->setText(before);
  edit->setFocus();
  for (const QChar c : typed)
    TypeCharacter(*edit, c);
  QCOMPARE(edit->text(), after);
}

// Keys that type no character keep working; where a platform sends Ctrl+V
// without its character, it still does not paste.
void MainWindowTest::keyFilterWithoutCharacters()
{
  const auto form = OpenForm1();
  auto& field = Child<QLineEdit>(*form, "h");
  field.setFocus();
  field.setText(QStringLiteral("123"));
  // Home and Delete take the 1 from 123. End and Left then put the cursor between 2 and 3, and
  // Backspace removes the 2, which leaves 3 with the cursor in front of it.
  QTest::keyClick(&field, Qt::Key_Home);
  QTest::keyClick(&field, Qt::Key_Delete);
  QCOMPARE(field.text(), QStringLiteral("23"));
  QTest::keyClick(&field, Qt::Key_End);
  QTest::keyClick(&field, Qt::Key_Left);
  QTest::keyClick(&field, Qt::Key_Backspace);
  QCOMPARE(field.text(), QStringLiteral("3"));
  QCOMPARE(field.cursorPosition(), 0);

  // A text that would show at once: pasted at cursor position 0, it would turn the field into
  // 9993.
  QGuiApplication::clipboard()->setText(QStringLiteral("999"));
  // The empty string is the point of this call: the event names the key but carries no character,
  // so a filter that looked at the text alone would let it through. Ctrl+Z is sent the same way,
  // and undo would bring back deleted digits.
  QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_V, QString(), Qt::ControlModifier);
  QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_Z, QString(), Qt::ControlModifier);
  QCOMPARE(field.text(), QStringLiteral("3"));
}

// Pasting is not typing: the calculation judges what arrives.
void MainWindowTest::pasteIsNotFiltered()
{
  const auto form = OpenForm1();
  auto& field = Child<QLineEdit>(*form, "L");
  // The form opens with values in its fields, so L is emptied first and the text compared is the
  // pasted one alone.
  field.clear();
  QGuiApplication::clipboard()->setText(QStringLiteral("6.25"));
  // Shift+Insert is a paste shortcut that types no character. The point comes through here
  // although typing it is filtered; calculation_data has a row in which 6.25 is then refused.
  QTest::keyClick(&field, Qt::Key_Insert, Qt::ShiftModifier);
  QCOMPARE(field.text(), QStringLiteral("6.25"));
}

void MainWindowTest::inputMethod_data()
{
  // Each step is one input method event: the text being composed, then the
  // text committed, as dead keys, compose sequences and input methods send.
  QTest::addColumn<QStringList>("preedits");
  QTest::addColumn<QStringList>("commits");
  QTest::addColumn<QString>("after");
  QTest::newRow("dead circumflex, space") << QStringList{"^", ""} << QStringList{"", "^"} << "80";
  QTest::newRow("dead acute, e") << QStringList{QStringLiteral("´"), ""} << QStringList{"", QStringLiteral("é")}
                                 << "80";
  QTest::newRow("dead grave, a") << QStringList{"`", ""} << QStringList{"", QStringLiteral("à")} << "80";
  QTest::newRow("dead circumflex, 2") << QStringList{"^", ""} << QStringList{"", QStringLiteral("²")} << "80";
  QTest::newRow("digits and comma") << QStringList{""} << QStringList{"5,25"} << "805,25";
  // The committed text is filtered character by character and not refused as a whole: of "1 ²x,5."
  // the 1, the comma and the 5 remain, so 80 becomes 801,5.
  QTest::newRow("digits among others") << QStringList{""} << QStringList{QStringLiteral("1 ²x,5.")} << "801,5";
  // Fullwidth digits are decimal digits in Unicode, yet they are refused: only 0 to 9 of ASCII
  // count. A check by QChar::isDigit() would let them in.
  QTest::newRow("fullwidth digits") << QStringList{QStringLiteral("１")} << QStringList{QStringLiteral("１２")} << "80";
  // The digits being composed are not part of text() yet. It stays 80 for two events and becomes
  // 8012 with the commit in the third.
  QTest::newRow("composing digits") << QStringList{"1", "12", ""} << QStringList{"", "", "12"} << "8012";
}

// The fields take only what they take from the keyboard, however it comes.
void MainWindowTest::inputMethod()
{
  QFETCH(QStringList, preedits);
  QFETCH(QStringList, commits);
  QFETCH(QString, after);
  const auto form = OpenForm1();
  auto& field = Child<QLineEdit>(*form, "h");
  field.setText(QStringLiteral("80"));
  // The focus stays in D, so no cursor blinks in the pictures of h.
  const QImage plain = field.grab().toImage();
  // One index walks both lists, so a row must give as many preedits as commits.
  for (qsizetype i = 0; i < commits.size(); ++i) {
    QInputMethodEvent event(preedits[i], {});
    event.setCommitString(commits[i]);
    QApplication::sendEvent(&field, &event);
    // The test's own copy of the rule for h, D and L. An empty preedit counts as accepted, since
    // all_of is true for an empty range, so the picture is compared only while something refused
    // is being composed.
    const bool accepted = std::all_of(preedits[i].begin(), preedits[i].end(),
                                      [](QChar c) { return (c >= u'0' && c <= u'9') || c == u','; });
    // An accent being composed is not shown in the field either.
    if (!accepted && field.text() == QStringLiteral("80"))
      QCOMPARE(field.grab().toImage(), plain);
  }
  QCOMPARE(field.text(), after);
}

// Rows with a message expect "vorher" in the result field, the text put there before the click: a
// refused calculation leaves the old result alone. Many of these texts could not be typed into the
// fields, so SetInputs puts them in.
void MainWindowTest::calculation_data()
{
  QTest::addColumn<QString>("h");
  QTest::addColumn<QString>("D");
  QTest::addColumn<QString>("L");
  QTest::addColumn<QString>("result");  // beginning of the result text
  QTest::addColumn<QString>("message"); // beginning of the message, if any
  QTest::addColumn<double>("percent");

  const QString overfull = QStringLiteral("Die Füllhöhe ist größer als der Tankdurchmesser ! Bitte erneut eingeben !");
  const QString cannot = QStringLiteral("Mit diesen Werten lässt sich kein Inhalt berechnen !");
  const QString kept = QStringLiteral("vorher");
  // A tank of 2 m by 6,25 m holds 19634,95 litres, and 7334,245 of them are 37,353 percent. The
  // result is given only in its first digits; resultShowsEveryDigit compares all of it.
  QTest::newRow("partial") << "80"
                           << "2"
                           << "6,25"
                           << "7334,2451661"
                           << "" << 37.353004;
  QTest::newRow("full") << "100"
                        << "1"
                        << "6"
                        << "4712,38898038469"
                        << "" << 100.0;
  QTest::newRow("empty tank") << "0"
                              << "1"
                              << "6"
                              << "0"
                              << "" << 0.0;
  // The height is in centimetres and the diameter in metres: 101 cm is more than 1 m, while the
  // 100 cm of the row "full" is just allowed.
  QTest::newRow("overfull") << "101"
                            << "1"
                            << "6" << kept << overfull << 0.0;
  QTest::newRow("h empty") << ""
                           << "1"
                           << "6" << kept << "Der Wert für Füllhöhe h ist keine gültige Zahl !" << 0.0;
  QTest::newRow("D lone comma") << "50"
                                << ","
                                << "6" << kept << "Der Wert für Tankdurchmesser D" << 0.0;
  QTest::newRow("L two commas") << "50"
                                << "1"
                                << "1,2,3" << kept << "Der Wert für Tanklänge L" << 0.0;
  QTest::newRow("L with a point") << "50"
                                  << "1"
                                  << "6.25" << kept << "Der Wert für Tanklänge L" << 0.0;
  // All three texts are bad, but one message comes and it names h, so h is judged before the
  // others.
  QTest::newRow("first bad field named") << "x"
                                         << "y"
                                         << "z" << kept << "Der Wert für Füllhöhe h" << 0.0;
  QTest::newRow("negative height") << "-5"
                                   << "1"
                                   << "6" << kept << cannot << 0.0;
  // Only a partly filled tank of length 0 gets this message. Filled to the brim it gives 0 litres
  // without one, as in fullWithoutContent_data.
  QTest::newRow("zero length") << "50"
                               << "1"
                               << "0" << kept << cannot << 0.0;
  // 1E300 is still a valid double and 1E300 cm is less than 1E300 m, so both earlier checks are
  // passed. Its square is beyond the largest double, about 1.8E308, and the result has to be
  // caught after that.
  QTest::newRow("overflow") << "1E300"
                            << "1E300"
                            << "1" << kept << cannot << 0.0;
  // Blanks around the number and a leading plus are accepted: the tank is half full, with 2356,19
  // of 4712,39 litres.
  QTest::newRow("pasted blanks and sign") << " +50 "
                                          << "1"
                                          << "6"
                                          << "2356,19449019234"
                                          << "" << 50.0;
}

void MainWindowTest::calculation()
{
  QFETCH(QString, h);
  QFETCH(QString, D);
  QFETCH(QString, L);
  QFETCH(QString, result);
  QFETCH(QString, message);
  QFETCH(double, percent);

  const auto form = OpenForm1();
  SetInputs(*form, h, D, L);
  auto& litres = Child<QLineEdit>(*form, "txt_Liter");
  litres.setText(QStringLiteral("vorher"));
  auto& timer = Child<StepTimer>(*form, "Timer1");

  // Stands before the click, since a message would come during it.
  MessageCatcher catcher;
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_start"), Qt::LeftButton);

  // startsWith() serves both kinds of row: the first digits of a number, or the whole of the kept
  // text.
  QVERIFY2(litres.text().startsWith(result), qPrintable(litres.text()));
  // Fifteen digits and a comma make 16 characters. Printing the double with 17 digits would give
  // 18 and fail here.
  QVERIFY(litres.text().size() <= 17);
  if (message.isEmpty()) {
    QCOMPARE(catcher.count, 0);
    QVERIFY(timer.IsEnabled());
    // The tolerance fits the rows, which give the percentage to six decimals.
    QVERIFY(qAbs(form->State().FillPercent - percent) < 1e-5);
  } else {
    QCOMPARE(catcher.count, 1);
    QVERIFY2(catcher.text.startsWith(message), qPrintable(catcher.text));
    QVERIFY(!timer.IsEnabled());
    QCOMPARE(form->State().FillPercent, 0.0);
  }
}

// Both rows fill the tank to the brim, 0 cm of 0 m and 100 cm of 1 m, but the volume is 0, so
// there is no share of it to show on the gauge.
void MainWindowTest::fullWithoutContent_data()
{
  QTest::addColumn<QString>("h");
  QTest::addColumn<QString>("D");
  QTest::addColumn<QString>("L");
  QTest::newRow("no diameter") << "0"
                               << "0"
                               << "6";
  QTest::newRow("no length") << "100"
                             << "1"
                             << "0";
}

// A full tank that holds 0 litres: the result only, the gauge stays.
void MainWindowTest::fullWithoutContent()
{
  QFETCH(QString, h);
  QFETCH(QString, D);
  QFETCH(QString, L);
  const auto form = OpenForm1();
  SetInputs(*form, h, D, L);
  auto& needle = Child<TwipsLine>(*form, "SecZ");
  // Read before the click, so the later comparison says that the needle has not moved, whatever
  // its place at the start is.
  const TwipsPoint zeroMark = needle.End();
  MessageCatcher catcher;
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_start"), Qt::LeftButton);
  QCOMPARE(Child<QLineEdit>(*form, "txt_Liter").text(), QStringLiteral("0"));
  QVERIFY(!Child<StepTimer>(*form, "Timer1").IsEnabled());
  QCOMPARE(form->State().FillPercent, 0.0);
  // Five intervals of the timer: time enough for a sweep started by mistake to change the label or
  // move the needle before they are checked.
  QTest::qWait(50); // ticks would come every 10 ms
  QCOMPARE(Child<QLabel>(*form, "lbl_MEM").text(), QStringLiteral("Füllstand"));
  QVERIFY(!Child<TwipsPicture>(*form, "clip").isVisible());
  QCOMPARE(needle.End(), zeroMark);
  QCOMPARE(catcher.count, 0);
}

// A result wider than its field shows its first digits: 0,000365111854630732
// must not read "65111854630732".
void MainWindowTest::resultShowsItsStart()
{
  const auto form = OpenForm1();
  auto& litres = Child<QLineEdit>(*form, "txt_Liter");
  // Each row is an array of three texts, unpacked into h, D and L. The same form is used for all,
  // so a result also replaces a longer or shorter one.
  for (const auto& [h, D, L] :
       {std::array{"0,01", "0,3", "0,5"}, std::array{"80", "2", "6,25"}, std::array{"100", "1", "6"}}) {
    SetInputs(*form, QString::fromLatin1(h), QString::fromLatin1(D), QString::fromLatin1(L));
    // The cursor is put at the end first. Position 0 afterwards is then the work of the
    // calculation and not left over from the round before.
    litres.setCursorPosition(litres.text().size());
    form->cmd_start_Click();
    QCOMPARE(litres.cursorPosition(), 0);
    QVERIFY(!litres.hasSelectedText());
  }
  QCOMPARE(litres.text(), QStringLiteral("4712,38898038469"));
  SetInputs(*form, QStringLiteral("0,01"), QStringLiteral("0,3"), QStringLiteral("0,5"));
  form->cmd_start_Click();
  // The zeros after the comma do not count among the 15 significant digits, so a small result is
  // longer than a large one: 20 characters here against 16 for 4712,38898038469.
  QCOMPARE(litres.text(), QStringLiteral("0,000365111854630732"));
  // Frame and margins take 4 pixels a side: the text is wider than the room.
  QVERIFY(litres.fontMetrics().horizontalAdvance(litres.text()) > litres.contentsRect().width() - 8);
  // Cursor position 0 does not tell whether the field has scrolled. The cursor's rectangle does:
  // it must lie in the left quarter, where the first digit is then seen.
  QVERIFY(litres.inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < litres.width() / 4);
}

// Sets only h and leaves D and L at their start values. The box has a title other than the
// window's "Pegulon".
void MainWindowTest::messageBox()
{
  const auto form = OpenForm1();
  Child<QLineEdit>(*form, "h").setText(QStringLiteral("101"));
  MessageCatcher catcher;
  form->cmd_start_Click();
  QCOMPARE(catcher.count, 1);
  QCOMPARE(catcher.title, QStringLiteral("Zisto"));
  QCOMPARE(catcher.icon, QMessageBox::NoIcon);
  QCOMPARE(catcher.buttonCount, 1);
  QVERIFY(catcher.okButton);
}

void MainWindowTest::clipboard()
{
  const auto form = OpenForm1();
  auto& clip = Child<TwipsPicture>(*form, "clip");
  auto& litres = Child<QLineEdit>(*form, "txt_Liter");
  // No inputs are set: the start values give the same litres as 50, 1 and 6 in the last row of
  // calculation_data.
  form->cmd_start_Click();
  QTRY_VERIFY(clip.isVisible()); // at the end of the sweep
  QCOMPARE(litres.text(), QStringLiteral("2356,19449019234"));
  litres.setFocus();
  // The calculation leaves the cursor at position 0, so without End the " l" would come in front
  // of the number.
  QTest::keyClick(&litres, Qt::Key_End);
  QTest::keyClicks(&litres, QStringLiteral(" l"));
  // An old text goes in first, so the comparison below cannot pass on what an earlier test left in
  // the clipboard. The copy must hold the field's text as edited and not the number as calculated.
  QGuiApplication::clipboard()->setText(QStringLiteral("alt"));
  QTest::mouseClick(&clip, Qt::LeftButton);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2356,19449019234 l"));
  QVERIFY(!clip.isVisible());
}

// The order starts after D, which has the focus when the form opens, and ends with D again, so the
// rows cover the whole ring. A hidden clip is left out of it, and cmd_formel comes before cmd_Bild
// although it stands to its right.
void MainWindowTest::tabOrder_data()
{
  QTest::addColumn<bool>("clipShown");
  QTest::addColumn<QStringList>("order");
  const QStringList written{"h", "L", "cmd_start", "txt_Liter", "cmd_formel", "cmd_Bild"};
  QTest::newRow("clipboard symbol hidden") << false << written + QStringList{"img_exit", "D"};
  QTest::newRow("clipboard symbol shown") << true << written + QStringList{"clip", "img_exit", "D"};
}

void MainWindowTest::tabOrder()
{
  QFETCH(bool, clipShown);
  QFETCH(QStringList, order);
  const auto form = OpenActiveForm1();
  if (clipShown) {
    // Called directly and not clicked, because the next check needs the focus still to be in D.
    form->cmd_start_Click();
    QTRY_VERIFY(Child<TwipsPicture>(*form, "clip").isVisible());
  }
  QCOMPARE(QApplication::focusWidget(), &Child<QWidget>(*form, "D"));
  for (const QString& next : order) {
    // Tab goes to whichever control has the focus now, so one wrong step fails at once with the
    // name that was expected next.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), next);
  }
}

void MainWindowTest::symbolsPressedBySpace()
{
  const auto form = OpenActiveForm1();
  auto& clip = Child<TwipsPicture>(*form, "clip");
  form->cmd_start_Click();
  QTRY_VERIFY(clip.isVisible());
  clip.setFocus(Qt::TabFocusReason);
  QGuiApplication::clipboard()->setText(QStringLiteral("alt"));
  QTest::keyPress(&clip, Qt::Key_Space);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("alt")); // a button acts on the release
  QTest::keyRelease(&clip, Qt::Key_Space);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2356,19449019234"));
  QVERIFY(!clip.isVisible());
  // Not on to the exit symbol, where a second Space would end the program.
  QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txt_Liter"));

  // A value other than the start value, so finding 44 in the settings shows that closing by the
  // keyboard stored the field as it was then.
  Child<QLineEdit>(*form, "h").setText(QStringLiteral("44"));
  auto& exit = Child<TwipsPicture>(*form, "img_exit");
  exit.setFocus(Qt::TabFocusReason);
  QTest::keyClick(&exit, Qt::Key_Space);
  QVERIFY(!form->isVisible());
  QSettings stored(SettingsFile(), QSettings::IniFormat);
  QCOMPARE(stored.value(QStringLiteral("Optionen/h.Text")).toString(), QStringLiteral("44"));
}

// The symbols are pictures: the keyboard user must see where the focus is.
void MainWindowTest::symbolShowsFocus()
{
  const auto form = OpenActiveForm1();
  auto& exit = Child<TwipsPicture>(*form, "img_exit");
  // Taken before the symbol has the focus. It serves twice: the focused picture must differ from
  // it, and the picture after the focus has left must equal it again, so no trace of the mark
  // stays.
  const QImage unfocused = exit.grab().toImage();
  exit.setFocus(Qt::TabFocusReason);
  QVERIFY(exit.grab().toImage() != unfocused);
  Child<QWidget>(*form, "D").setFocus(Qt::TabFocusReason);
  QCOMPARE(exit.grab().toImage(), unfocused);
}

void MainWindowTest::quitShortcut_data()
{
  QTest::addColumn<QString>("focus");
  // The fields' key filter drops Ctrl+letters; Ctrl+Q still ends the program.
  for (const char* control : {"h", "D", "L", "txt_Liter", "cmd_start"})
    QTest::newRow(control) << QString::fromLatin1(control);
}

// The key goes to the focused control and not to the window, so in the fields it meets the key
// filter first. The window must then be closed and h stored, just as with the exit symbol.
void MainWindowTest::quitShortcut()
{
  QFETCH(QString, focus);
  const auto form = OpenActiveForm1();
  auto& h = Child<QLineEdit>(*form, "h");
  h.setText(QStringLiteral("55"));
  QWidget& control = Child<QWidget>(*form, focus.toLatin1().constData());
  control.setFocus(Qt::TabFocusReason);
  QTest::keyClick(&control, Qt::Key_Q, Qt::ControlModifier);
  QVERIFY(!form->isVisible());
  QCOMPARE(h.text(), QStringLiteral("55")); // no character typed
  QSettings stored(SettingsFile(), QSettings::IniFormat);
  QCOMPARE(stored.value(QStringLiteral("Optionen/h.Text")).toString(), QStringLiteral("55"));
}

// No default button, no cancel button: whichever control has the focus.
void MainWindowTest::enterAndEscapeDoNothing()
{
  const auto form = OpenForm1();
  // Key focus needs an active window. Without the wait, the focusWidget() comparison in the loop
  // could fail on a window system that activates windows later.
  QApplication::setActiveWindow(form.get());
  QVERIFY(QTest::qWaitForWindowActive(form.get()));
  auto& litres = Child<QLineEdit>(*form, "txt_Liter");
  MessageCatcher catcher;
  for (const char* name : {"D", "h", "L", "cmd_start", "txt_Liter", "cmd_formel", "cmd_Bild", "img_exit"}) {
    QWidget& control = Child<QWidget>(*form, name);
    control.setFocus();
    QCOMPARE(QApplication::focusWidget(), &control);
    // Eight controls with three keys each, all on one form. A key that acted would leave its
    // traces for the following rounds too, so the first name reported is the one that matters.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      QTest::keyClick(&control, key);
      QCoreApplication::processEvents();
      // An empty result and a stopped timer show that no calculation was made, since a successful
      // one fills the first and starts the second.
      QVERIFY2(litres.text().isEmpty(), name);
      QVERIFY2(!Child<StepTimer>(*form, "Timer1").IsEnabled(), name);
      QVERIFY2(!Child<TwipsPicture>(*form, "Image1").isVisible(), name);
      // Looks through all windows of the program, so that a picture or dialog opened as a window
      // of its own is noticed too.
      for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(window == form.get() || !window->isVisible(), qPrintable(window->objectName()));
      QCOMPARE(catcher.count, 0);
      QVERIFY(form->isVisible());
    }
  }
}

// The controls stay where they are; the menu bar spans the window.
void MainWindowTest::resizeKeepsControls()
{
  const auto form = OpenForm1();
  QWidget& layout = LayoutOf(*form);
  const QRect layoutPlace = layout.geometry();
  // Places are kept by object name, so the direct children need names that differ; two with the
  // same name would share one entry.
  QHash<QString, QRect> before;
  for (QWidget* child : layout.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    before.insert(child->objectName(), child->geometry());
  // One size above and one below the 568 pixels of the layout's width. The small one also needs
  // the window to have no minimum size that would stop it.
  for (const QSize size : {QSize(900, 400), QSize(300, 100)}) {
    form->resize(size);
    // A window system may carry out a resize later, so this waits for the size before the children
    // are compared.
    QTRY_COMPARE(form->size(), size);
    QCOMPARE(layout.geometry(), layoutPlace);
    for (QWidget* child : layout.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      QCOMPARE(child->geometry(), before.value(child->objectName()));
    QCOMPARE(Child<QWidget>(*form, "MenuBar").width(), size.width());
  }
}

// The same end by mouse that symbolsPressedBySpace reaches by keyboard: the window closes and the
// text of h is stored.
void MainWindowTest::exitSymbol()
{
  const auto form = OpenForm1();
  Child<QLineEdit>(*form, "h").setText(QStringLiteral("33"));
  QTest::mouseClick(&Child<TwipsPicture>(*form, "img_exit"), Qt::LeftButton);
  QVERIFY(!form->isVisible());
  QSettings stored(SettingsFile(), QSettings::IniFormat);
  QCOMPARE(stored.value(QStringLiteral("Optionen/h.Text")).toString(), QStringLiteral("33"));
}

namespace {

// HSL lightness from 0 for black to 255 for white: the mean of the largest and smallest colour
// part. Pure red has 127 and so counts as neither dark nor light in the tests below.
int Lightness(QRgb pixel) { return QColor(pixel).lightness(); }

// A widget's picture, read in its own pixels whatever the scale it was
// drawn at.
class Picture {
public:
  // scale_ is read from image_, so image_ must stay declared before it: members are initialised in
  // the order of their declaration.
  explicit Picture(QWidget& widget) : image_(widget.grab().toImage()), scale_(image_.devicePixelRatio()) {}
  // At twice the scale the point 136, 80 is read at 272, 160 of the image. Without this the fixed
  // positions in darkScheme would hit other places there.
  QRgb pixel(int x, int y) const { return image_.pixel(int(x * scale_), int(y * scale_)); }

  // The darkest device pixel of a rectangle.
  int Darkest(const QRect& rect) const
  {
    // Covers all device pixels of the last column and row too. Columns 8 to 88 at scale 2 become
    // 16 to (88 + 1) * 2 - 1 = 177; doubling 88 alone would stop at 176 and lose one.
    const QRect device(QPoint(int(rect.left() * scale_), int(rect.top() * scale_)),
                       QPoint(int((rect.right() + 1) * scale_) - 1, int((rect.bottom() + 1) * scale_) - 1));
    // Starts at white, so an empty rectangle gives 255 and fails a test for dark ink.
    int darkest = 255;
    for (int y = device.top(); y <= device.bottom(); ++y)
      for (int x = device.left(); x <= device.right(); ++x)
        darkest = std::min(darkest, Lightness(image_.pixel(x, y)));
    return darkest;
  }

private:
  QImage image_;
  qreal scale_;
};

int DarkestIn(const Picture& picture, const QRect& rect) { return picture.Darkest(rect); }

} // namespace

// On a dark desktop scheme the window looks as on a light one: dark
// captions and lines on white, light fields and buttons with dark text.
void MainWindowTest::darkScheme()
{
  // One list of colours for the form and one for each name. Both rounds must append in the same
  // order, since the lists are compared place by place.
  QList<QList<QColor>> light;
  const char* names[] = {"h", "txt_Liter", "cmd_start", "Label2", "Line1"};
  {
    const auto form = OpenForm1();
    light.append(AllColours(form->palette()));
    for (const char* name : names)
      light.append(AllColours(Child<QWidget>(*form, name).palette()));
  }
  // Has to stand before the second form, which must be made under the dark scheme, and after the
  // block that has already closed the light one.
  const DarkScheme dark;
  const auto form = OpenForm1();
  QList<QList<QColor>> onDark{AllColours(form->palette())};
  for (const char* name : names)
    onDark.append(AllColours(Child<QWidget>(*form, name).palette()));
  QCOMPARE(onDark, light);

  // Equal palettes do not show what is drawn, so the pixels are looked at as well. Positions are
  // pixels of the layout, twips divided by 15: Line1 at 2040 is column 136 and Line2 at 3840 is
  // column 256.
  const Picture image(LayoutOf(*form));
  QVERIFY(Lightness(image.pixel(136, 80)) < 64);                            // Line1
  QVERIFY(Lightness(image.pixel(256, 80)) < 64);                            // Line2
  QVERIFY(DarkestIn(image, QRect(8, 4, 81, 14)) < 100);                     // caption "Füllhöhe h [cm]:"
  QVERIFY(Lightness(image.pixel(120, 30)) > 240);                           // inside h, right of its text
  QVERIFY(DarkestIn(image, QRect(10, 22, 20, 17)) < 100);                   // the text of h
  // Three pixels in from the button's left edge at 144, before its caption begins.
  QVERIFY(Lightness(image.pixel(147, 28)) > 200);                           // face of "Inhalt berechnen"
  QVERIFY(DarkestIn(image, QRect(150, 20, 95, 17)) < 100);                  // its caption
  // Column 266, row 13: right of Line2 and just above cmd_Bild, which starts at row 16.
  QVERIFY(Lightness(image.pixel(int(4000 / 15.0), int(200 / 15.0))) > 240); // the white window

  QCOMPARE(Child<QLabel>(*form, "Label5").palette().color(QPalette::WindowText), QColor(128, 128, 128));
  QCOMPARE(Child<QLabel>(*form, "lbl_MEM").palette().color(QPalette::Disabled, QPalette::WindowText),
           QColor(255, 128, 0));
  QCOMPARE(Child<TwipsLine>(*form, "SecZ").Colour(), QColor(255, 0, 0));
  // Tooltips have a palette of their own, which the comparison of the form's and the controls'
  // palettes does not cover.
  QVERIFY(QToolTip::palette().color(QPalette::ToolTipBase).lightness() > 200);
  QVERIFY(QToolTip::palette().color(QPalette::ToolTipText).lightness() < 64);
}

// The window is drawn for Fusion and its light colours, whatever style the
// environment, the command line or the desktop chose; this test program runs
// once more with QT_STYLE_OVERRIDE=Adwaita-Dark and with -style windows.
void MainWindowTest::programLook()
{
  const auto form = OpenForm1();
  // The style in use is a proxy around another, so the name to compare is that of its base style.
  auto* style = qobject_cast<QProxyStyle*>(form->style());
  QVERIFY(style);
  QCOMPARE(style->baseStyle()->name().toLower(), QStringLiteral("fusion"));
  QCOMPARE(AllColours(QApplication::palette()), AllColours(LightPalette()));
  auto& button = Child<QPushButton>(*form, "cmd_start");
  const Picture face(button);
  // The face is light from edge to edge, its caption dark.
  for (const QPoint at :
       {QPoint(4, button.height() / 2), QPoint(button.width() - 5, button.height() / 2), QPoint(button.width() / 2, 4)})
    QVERIFY2(Lightness(face.pixel(at.x(), at.y())) > 200, qPrintable(QStringLiteral("%1, %2").arg(at.x()).arg(at.y())));
  // The edge is cut off on all sides before the search, so a dark border cannot pass for the
  // caption.
  QVERIFY(face.Darkest(button.rect().adjusted(6, 4, -6, -4)) < 80);
}

// The names must belong to labels or push buttons: the test takes whatever is not a QLabel for a
// QPushButton.
void MainWindowTest::textsFit_data()
{
  QTest::addColumn<QString>("control");
  for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "lbl_MEM", "cmd_start", "cmd_Bild",
                           "cmd_formel", "lbl_Boden"})
    QTest::newRow(name) << QString::fromLatin1(name);
}

// Captions fit their boxes at any font DPI: this test program runs once
// more at 192 dpi without Qt's scaling, and once at twice the scale.
void MainWindowTest::textsFit()
{
  QFETCH(QString, control);
  const auto form = OpenForm1();
  QWidget& widget = Child<QWidget>(*form, control.toLatin1().constData());
  QString text;
  int room = widget.width();
  if (auto* label = qobject_cast<QLabel*>(&widget)) {
    text = label->text();
  } else {
    text = static_cast<QPushButton&>(widget).text();
    room -= 8; // the button's frame and margins
  }
  const QFontMetrics metrics = widget.fontMetrics();
  // The ink, not the advance: the space after the last letter may be cut.
  const int width = metrics.boundingRect(text).right() + 1;
  QVERIFY2(width <= room, qPrintable(QStringLiteral("%1 px for %2 px").arg(width).arg(room)));
  QVERIFY2(metrics.height() <= widget.height(), qPrintable(QStringLiteral("%1 px high").arg(metrics.height())));
  // The size the layout is measured for, whatever the font DPI.
  if (control != QStringLiteral("Label5"))
    QCOMPARE(QFontInfo(widget.font()).pixelSize(), 10);
}

namespace {

// The columns, from the left, in which a picture has ink darker than a
// field's frame.
QList<int> InkColumns(const QImage& image, const QRect& band)
{
  QList<int> columns;
  for (int x = band.left(); x <= band.right(); ++x)
    for (int y = band.top(); y <= band.bottom(); ++y)
      if (Lightness(image.pixel(x, y)) < 110) {
        columns.append(x);
        break;
      }
  return columns;
}

} // namespace

// The fields are made with the window's font as the default, which then
// comes back; they inherit the window's font as every other control does.
void MainWindowTest::fieldsInheritTheWindowFont()
{
  // Taken before the form is made, so that a default font which is not put back afterwards is
  // noticed.
  const QFont before = QGuiApplication::font();
  const auto form = OpenForm1();
  QVERIFY2(QGuiApplication::font() == before, qPrintable(QGuiApplication::font().toString()));
  // Comparing fonts with == does not look at which attributes were set explicitly. The mask does,
  // and a font that came back with other bits would be inherited differently from then on.
  QCOMPARE(QGuiApplication::font().resolveMask(), before.resolveMask());
  const QFont window = LayoutOf(*form).font();
  for (const char* name : {"h", "D", "L", "txt_Liter"}) {
    const QFont field = Child<QLineEdit>(*form, name).font();
    QVERIFY2(field == window, name);
    // Equal masks mean that the field has no font attributes of its own, so a later change of the
    // window's font reaches it as it reaches the other controls.
    QCOMPARE(field.resolveMask(), window.resolveMask());
  }
}

// A result of 15 digits and more than a litre, the tank owner's usual, shows
// to its last digit: its ink in the field is as wide as the text drawn on its
// own in the field's font.
void MainWindowTest::resultShowsEveryDigit()
{
  const auto form = OpenForm1();
  SetInputs(*form, QStringLiteral("80"), QStringLiteral("2"), QStringLiteral("6,25"));
  form->cmd_start_Click();
  auto& litres = Child<QLineEdit>(*form, "txt_Liter");
  QCOMPARE(litres.text(), QStringLiteral("7334,24516613695"));

  const QImage field = litres.grab().toImage();
  const qreal scale = field.devicePixelRatio();
  // Three pixels at scale 1 and six at scale 2. ceil() rounds up at scales between, so that no
  // part of the border is counted as ink.
  const int frame = int(std::ceil(3 * scale)); // the field's border, and a pixel beside it
  const QList<int> shown =
      InkColumns(field, QRect(frame, frame, field.width() - 2 * frame, field.height() - 2 * frame));
  QVERIFY(!shown.isEmpty());

  // Twice the field's width, so the text has room to be drawn whole; in an image as narrow as the
  // field it could be cut just as it might be in the field.
  QImage alone(field.width() * 2, field.height(), QImage::Format_RGB32);
  // Set before painting, so the painter works in the same units as the field and the font comes
  // out at the same size in device pixels.
  alone.setDevicePixelRatio(scale);
  alone.fill(Qt::white);
  {
    QPainter painter(&alone);
    painter.setFont(litres.font());
    painter.setPen(Qt::black);
    painter.drawText(QPointF(10, litres.height() / 2.0 + litres.fontMetrics().ascent() / 2.0), litres.text());
  }
  const QList<int> drawn = InkColumns(alone, alone.rect());
  QVERIFY(!drawn.isEmpty());
  // First to last inked column, so it does not matter that the two texts start at different
  // places. A digit cut off in the field makes this width smaller than the other.
  const int shownWidth = shown.last() - shown.first();
  const int drawnWidth = drawn.last() - drawn.first();
  // One device pixel of difference is allowed at scale 1 and two at scale 2, since the same glyphs
  // may fall differently on the pixel grid.
  QVERIFY2(std::abs(shownWidth - drawnWidth) <= int(std::ceil(scale)),
           qPrintable(QStringLiteral("ink %1 px wide in the field, %2 px on its own").arg(shownWidth).arg(drawnWidth)));
  // Nothing of it under the field's right border.
  QVERIFY(shown.last() < field.width() - frame);
}

// The class uses Q_OBJECT inside a .cpp file, so the code that moc makes for it has to be included
// after the class, on the next line.
PEGULON_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
