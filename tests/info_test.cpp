// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tank_choice.h"
#include "form_fixture.h"
#include "info/formula_window.h"
#include "info/model_window.h"
#include "surface/picture_loader.h"
#include "surface/twips_picture.h"

#include <QAction>
#include <QPainter>

#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>

using namespace pegulon;
using namespace pegulon::test;

namespace {

// Hidden top-level widgets count as well, so a window that was closed but not yet deleted still
// makes this false. Callers therefore wrap it in QTRY_VERIFY wherever the deletion is left to the
// event loop. With InfoWindow as the argument it covers Form2 and Form3 alike.
template <class Window> bool NoneLeft()
{
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<Window*>(widget))
      return false;
  return true;
}

// Notes the order in which windows get their close event, and what the
// settings file holds at that moment.
class CloseRecorder : public QObject {
public:
  // Object names, one for each close event, in the order the events arrived.
  QStringList order;
  // Overwritten at each close event, so with two windows watched it ends as what was read when the
  // second one closed.
  QString storedH;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    // An event filter runs before the watched window handles the event itself, so the settings are
    // read before that window's own closing code.
    if (event->type() == QEvent::Close) {
      order.append(watched->objectName());
      storedH = QSettings(SettingsFile(), QSettings::IniFormat).value(QStringLiteral("Optionen/h.Text")).toString();
    }
    // False passes the event on to the window; the recorder only watches and must not swallow the
    // close.
    return false;
  }
};

} // namespace

// Drives the information windows through the main form's buttons and menu actions, then looks at
// the windows, their palettes and their painted pixels. Qt Test runs each private slot as a test,
// except init and the _data slots, which supply the rows for the slot of the same name. Form2
// belongs to cmd_formel, Form3 to cmd_Bild, and both are reached through their common base
// InfoWindow where a test treats them alike.
class InfoTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void formulaWindow();
  void formulaOpensOnce();
  void pictureClickCloses();
  void keyboard_data();
  void keyboard();
  void quitFromInformationWindow();
  void modelWindow();
  void sketchStaysVisible();
  void closingMainWindowClosesAll();
  void mainWindowOwnsThem();
  void darkScheme();
  void picturesOfTheEnds_data();
  void picturesOfTheEnds();
  void modelInHighContrast_data();
  void modelInHighContrast();
  void sketchFollowsTheTank_data();
  void sketchFollowsTheTank();
};

// Qt Test calls this before each test and again before each data row, so that a stored input, such
// as the h of 77 from closingMainWindowClosesAll, does not reach the next form.
void InfoTest::init() { ForgetSettings(); }

void InfoTest::formulaWindow()
{
  const auto form = OpenForm1();
  QVERIFY(NoneLeft<Form2>()); // made only when opened
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_formel"), Qt::LeftButton);
  const auto windows = OpenWindows<Form2>();
  QCOMPARE(windows.size(), 1);
  Form2& formula = *windows.first();
  QCOMPARE(formula.windowTitle(), QStringLiteral("Formel"));
  // 15 twips make a pixel: 7890 / 15 = 526 and 975 / 15 = 65.
  QCOMPARE(formula.size(), QSize(526, 65)); // 7890 × 975 twips
  // Equal minimum and maximum sizes mean that the user cannot resize the window.
  QCOMPARE(formula.minimumSize(), formula.maximumSize());
  QVERIFY(!(formula.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
  QVERIFY(formula.windowFlags() & Qt::WindowCloseButtonHint);
  QVERIFY(!formula.isModal());
  QVERIFY(!formula.windowIcon().isNull());
  // Placed before the frame is known: centred to within the frame's width.
  const QPoint offCentre = formula.frameGeometry().center() - formula.screen()->availableGeometry().center();
  // What the frame adds around the contents, in width and in height.
  const QSize frame = formula.frameGeometry().size() - formula.geometry().size();
  // The Manhattan length adds the horizontal and the vertical offset, so it is held against the
  // sum of both frame measures. Where the platform draws no frame that sum is 0 and the window has
  // to be centred exactly.
  QVERIFY2(offCentre.manhattanLength() <= frame.width() + frame.height(), "centred on the screen");
  auto& picture = Child<TwipsPicture>(formula, "Image1");
  QCOMPARE(picture.Width(), 7920.0f); // two pixels wider than the window
  QCOMPARE(picture.Height(), 975.0f);
  // With its left edge at 0, the picture's two surplus pixels are cut off on the right.
  QCOMPARE(picture.Left(), 0.0f);
}

// A second click finds the window already open: there is still a single Form2, and it has not
// moved from where the first click placed it.
void InfoTest::formulaOpensOnce()
{
  const auto form = OpenForm1();
  auto& button = Child<QPushButton>(*form, "cmd_formel");
  QTest::mouseClick(&button, Qt::LeftButton);
  const QPoint placed = OpenWindows<Form2>().first()->pos();
  QTest::mouseClick(&button, Qt::LeftButton);
  QCOMPARE(OpenWindows<Form2>().size(), 1);
  QCOMPARE(OpenWindows<Form2>().first()->pos(), placed);
}

void InfoTest::pictureClickCloses()
{
  const auto form = OpenForm1();
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_formel"), Qt::LeftButton);
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_Bild"), Qt::LeftButton);
  Form2* formula = OpenWindows<Form2>().first();
  Form3* model = OpenWindows<Form3>().first();
  // Showing a window is asynchronous; the clicks below are meant for windows that are already on
  // the screen.
  QVERIFY(QTest::qWaitForWindowExposed(formula));
  QVERIFY(QTest::qWaitForWindowExposed(model));

  QTest::mouseClick(&Child<TwipsPicture>(*formula, "Image1"), Qt::LeftButton);
  // Hiding the window would not be enough here: NoneLeft turns true only once the object is
  // deleted, and QTRY_VERIFY keeps the event loop running until then.
  QTRY_VERIFY(NoneLeft<Form2>()); // closed and gone
  // Closing one information window must leave the other alone.
  QCOMPARE(OpenWindows<Form3>().size(), 1);
  QTest::mouseClick(&Child<TwipsPicture>(*model, "Image2"), Qt::LeftButton);
  QTRY_VERIFY(NoneLeft<Form3>());

  // Both open again, as often as wanted; the close box closes them too.
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_formel"), Qt::LeftButton);
  // The first Form2 is gone by now, so this one is a new object made by the click.
  QCOMPARE(OpenWindows<Form2>().size(), 1);
  OpenWindows<Form2>().first()->close();
  QTRY_VERIFY(NoneLeft<Form2>());
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_formel"), Qt::LeftButton);
  QCOMPARE(OpenWindows<Form2>().size(), 1);
}

void InfoTest::keyboard_data()
{
  QTest::addColumn<QString>("button");
  // Stored as int and turned back into Qt::Key where the key is sent.
  QTest::addColumn<int>("key");
  QTest::addColumn<bool>("closes");
  QTest::newRow("Formel, Escape") << "cmd_formel" << int(Qt::Key_Escape) << true;
  QTest::newRow("Formel, Return") << "cmd_formel" << int(Qt::Key_Return) << true;
  QTest::newRow("Formel, Enter") << "cmd_formel" << int(Qt::Key_Enter) << true;
  QTest::newRow("Formel, Space") << "cmd_formel" << int(Qt::Key_Space) << true;
  // The counter-example: without it, a window that closed on any key at all would pass.
  QTest::newRow("Formel, a letter") << "cmd_formel" << int(Qt::Key_A) << false;
  QTest::newRow("Bild, Escape") << "cmd_Bild" << int(Qt::Key_Escape) << true;
  QTest::newRow("Bild, Space") << "cmd_Bild" << int(Qt::Key_Space) << true;
}

// Opened from the keyboard, the window has the focus on its picture, and
// the keyboard closes it and hands the focus back to the button.
void InfoTest::keyboard()
{
  QFETCH(QString, button);
  QFETCH(int, key);
  QFETCH(bool, closes);
  // Focus is checked below, and a widget has the keyboard focus only while its window is active,
  // so the form has to start out active.
  const auto form = OpenActiveForm1();
  // The temporary byte array lives until the end of this full expression, so the pointer is valid
  // for as long as Child uses it.
  auto& opener = Child<QPushButton>(*form, button.toLatin1().constData());
  opener.setFocus(Qt::TabFocusReason);
  // Space presses the focused button, which opens the window without the mouse.
  QTest::keyClick(&opener, Qt::Key_Space);
  QList<InfoWindow*> windows = OpenWindows<InfoWindow>();
  QCOMPARE(windows.size(), 1);
  InfoWindow* window = windows.first();
  // Looked up by type, because the picture is named Image1 in one window and Image2 in the other.
  auto* picture = window->findChild<TwipsPicture*>();
  QVERIFY(picture);
  QApplication::setActiveWindow(window);
  // Activation is only a request to the window system, so wait for it before asking where the
  // focus is.
  QVERIFY(QTest::qWaitForWindowActive(window));
  QCOMPARE(QApplication::focusWidget(), picture);

  QTest::keyClick(picture, Qt::Key(key));
  // A key that must not close the window ends the test here; the window left open goes with the
  // form when that is destroyed.
  if (!closes) {
    QVERIFY(window->isVisible());
    return;
  }
  QTRY_VERIFY(NoneLeft<InfoWindow>());
  // The activation comes back through the event loop and is polled for. Once the form is active
  // its focus widget is settled, so the next check needs no retry.
  QTRY_COMPARE(QApplication::activeWindow(), form.get());
  QCOMPARE(QApplication::focusWidget(), &opener);
}

// Ctrl+Q is the program's Quit, whichever of its windows has the keyboard.
void InfoTest::quitFromInformationWindow()
{
  const auto form = OpenActiveForm1();
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_formel"), Qt::LeftButton);
  Form2* formula = OpenWindows<Form2>().first();
  QApplication::setActiveWindow(formula);
  QVERIFY(QTest::qWaitForWindowActive(formula));
  // The shortcut is sent to the picture inside Form2, so it has to take effect outside the main
  // form as well.
  QTest::keyClick(&Child<TwipsPicture>(*formula, "Image1"), Qt::Key_Q, Qt::ControlModifier);
  // The form must be hidden by the time keyClick returns, while the deletion of Form2 may follow
  // later and is polled for.
  QVERIFY(!form->isVisible());
  QTRY_VERIFY(NoneLeft<Form2>());
}

void InfoTest::modelWindow()
{
  const auto form = OpenForm1();
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_Bild"), Qt::LeftButton);
  // The second click must not make a second window, hence the count of 1 below.
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_Bild"), Qt::LeftButton);
  const auto windows = OpenWindows<Form3>();
  QCOMPARE(windows.size(), 1);
  Form3& model = *windows.first();
  QCOMPARE(model.windowTitle(), QStringLiteral("Bild Modell Tank"));
  // At 15 twips to the pixel, 6510 / 15 = 434 and 6330 / 15 = 422.
  QCOMPARE(model.size(), QSize(434, 422)); // 6510 × 6330 twips
  QCOMPARE(model.minimumSize(), model.maximumSize());
  QVERIFY(!(model.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
  QVERIFY(!model.isModal());
  QVERIFY(model.autoFillBackground());
  // The background is tied to another role of the same palette here; darkScheme checks on the
  // pixels that it really is white.
  QCOMPARE(model.palette().color(QPalette::Window), model.palette().color(QPalette::HighlightedText));
  auto& picture = Child<TwipsPicture>(model, "Image2");
  // 6105 / 15 = 407 pixels square, which leaves 27 pixels of the window's width and 15 of its
  // height to the background.
  QCOMPARE(picture.Width(), 6105.0f);
  QCOMPARE(picture.Height(), 6105.0f);
}

// The sketch on the main form is hidden until cmd_Bild is first clicked. From then on it has to
// survive the closing of the model window, a calculation, rejected input and a full reset.
void InfoTest::sketchStaysVisible()
{
  const auto form = OpenForm1();
  auto& sketch = Child<TwipsPicture>(*form, "Image1");
  QVERIFY(!sketch.isVisible());
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_Bild"), Qt::LeftButton);
  QVERIFY(sketch.isVisible());
  OpenWindows<Form3>().first()->close();
  // In place before the message box can open. The count of 1 below covers both clicks on start, so
  // the first, with valid input, must not have raised a box.
  MessageCatcher catcher;
  form->cmd_start_Click();
  Child<QLineEdit>(*form, "h").setText(QStringLiteral("101"));
  form->cmd_start_Click();
  QCOMPARE(catcher.count, 1);
  form->ResetAll();
  QVERIFY(sketch.isVisible());
}

void InfoTest::closingMainWindowClosesAll()
{
  auto form = OpenForm1();
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_formel"), Qt::LeftButton);
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_Bild"), Qt::LeftButton);
  // Declared after the form and so destroyed before it; Qt drops a destroyed filter object from
  // the widgets it watched.
  CloseRecorder recorder;
  OpenWindows<Form2>().first()->installEventFilter(&recorder);
  OpenWindows<Form3>().first()->installEventFilter(&recorder);
  Child<QLineEdit>(*form, "h").setText(QStringLiteral("77"));

  QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
  // This is what lets exec() return by itself after the last window has closed.
  QApplication::setQuitOnLastWindowClosed(true);
  // Queued, so that the close happens inside exec(). Closing before the loop runs would give it
  // nothing to end on.
  QTimer::singleShot(0, form.get(), &QWidget::close);
  QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); }); // should the loop not end
  // The fallback timer exits with 1, so a result of 0 tells a loop that ended through the closing
  // from one that was cut off.
  QCOMPARE(QCoreApplication::exec(), 0);                             // the event loop ended by itself
  // Three windows close, but the signal belongs to the last of them and may come only once.
  QCOMPARE(lastClosed.count(), 1);
  // They close in the order in which they were opened.
  QCOMPARE(recorder.order, (QStringList{"Form2", "Form3"}));
  QCOMPARE(recorder.storedH, QStringLiteral("77")); // saved before they closed
  QVERIFY(!form->isVisible());
  QTRY_VERIFY(NoneLeft<Form2>() && NoneLeft<Form3>());
}

// However the main window goes, the information windows go with it.
void InfoTest::mainWindowOwnsThem()
{
  auto form = OpenForm1();
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_formel"), Qt::LeftButton);
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_Bild"), Qt::LeftButton);
  QCOMPARE(OpenWindows<Form2>().size() + OpenWindows<Form3>().size(), 2);
  // Although it is owned by the form, it is a window of its own and not embedded in it.
  QVERIFY(OpenWindows<Form2>().first()->isWindow());
  // Deleting the form deletes what it owns within the same call, so the checks below use plain
  // QVERIFY without waiting.
  form.reset();
  QVERIFY(NoneLeft<Form2>());
  QVERIFY(NoneLeft<Form3>());
}

// Both windows keep their light look on a dark desktop scheme; around the
// tank the model window stays white.
void InfoTest::darkScheme()
{
  const auto openBoth = [](Form1& form) {
    QTest::mouseClick(&Child<QPushButton>(form, "cmd_formel"), Qt::LeftButton);
    QTest::mouseClick(&Child<QPushButton>(form, "cmd_Bild"), Qt::LeftButton);
    return std::pair{OpenWindows<Form2>().first(), OpenWindows<Form3>().first()};
  };
  // The reference palettes are taken in a scope of their own, so the light form and its windows
  // are gone before the dark scheme begins.
  QList<QColor> formulaLight;
  QList<QColor> modelLight;
  {
    const auto form = OpenForm1();
    const auto [formula, model] = openBoth(*form);
    formulaLight = AllColours(formula->palette());
    modelLight = AllColours(model->palette());
  }
  // Declared before the form, it is in force when the form opens and outlives it at the end of the
  // test.
  const DarkScheme dark;
  const auto form = OpenForm1();
  const auto [formula, model] = openBoth(*form);
  QCOMPARE(AllColours(formula->palette()), formulaLight);
  QCOMPARE(AllColours(model->palette()), modelLight);
  QVERIFY(QTest::qWaitForWindowExposed(model));
  const QImage picture = model->grab().toImage();
  // Points near the right, the bottom and the top left edge of the 434 × 422 window.
  for (const QPoint margin : {QPoint(420, 10), QPoint(10, 415), QPoint(2, 2)})
    QCOMPARE(picture.pixelColor(margin), QColor(Qt::white));
}

void InfoTest::picturesOfTheEnds_data()
{
  QTest::addColumn<QString>("form"); // the item of Tank → Form, or "Herstellertabelle"
  QTest::addColumn<QString>("item");
  QTest::addColumn<QString>("formula"); // drawn in assets/
  QTest::addColumn<QString>("formulaSaid");
  QTest::addColumn<QString>("model");
  QTest::addColumn<QString>("modelSaid"); // in what a screen reader says of it
  const auto row = [](const char* name, const char* form, const char* item, const char* formula,
                      const char* formulaSaid, const char* model, const char* modelSaid) {
    QTest::newRow(name) << form << item << formula << QString::fromUtf8(formulaSaid) << model
                        << QString::fromUtf8(modelSaid);
  };
  // Klöpper and Korbbogen ends share one formula picture and differ only in the model picture, so
  // these two rows differ in the last columns.
  row("Klöpper", "Form_liegend", "Boden_kloepper", "formula_lying_torispherical.jpg", "zwei Böden",
      "model_lying_kloepper.gif", "liegenden Tank mit Klöpperböden");
  row("Korbbogen", "Form_liegend", "Boden_korbbogen", "formula_lying_torispherical.jpg", "zwei Böden",
      "model_lying_korbbogen.gif", "Korbbogenböden");
  row("Halbkugel", "Form_liegend", "Boden_halbkugel", "formula_lying_hemispherical.jpg", "zwei Böden",
      "model_lying_halbkugel.gif", "Halbkugelböden");
  row("Ellipse", "Form_liegend", "Boden_ellipse", "formula_lying_ellipsoidal.jpg", "zwei Böden",
      "model_lying_ellipse.gif", "elliptischen Böden");
  row("upright, Klöpper", "Form_stehend", "Boden_kloepper", "formula_upright_torispherical.jpg", "unteren Bodens",
      "model_upright_kloepper.gif", "stehenden Tank mit Klöpperböden");
  row("upright, flat", "Form_stehend", "Boden_flach", "formula_upright_flat.jpg", "Pi mal r Quadrat mal h",
      "model_upright_flach.gif", "stehenden Tank mit flachen Böden");
  // The ends are set here too, but a sphere has none: its pictures must not depend on that choice.
  row("sphere", "Form_kugel", "Boden_kloepper", "formula_sphere.jpg", "3 R minus h", "model_sphere.gif", "Kugeltank");
  row("maker's chart", "Herstellertabelle", "Boden_flach", "formula_maker_chart.jpg",
      "Nach Herstellertabelle, linear zwischen den Zeilen", "model_battery.gif", "Peiltabelle des Herstellers");
}

// "Formel" and "Bild" show the chosen tank: the shell and two ends, the
// upright tank, the sphere or the maker's chart, and a section with L or H
// over all. Open while the choice changes, each window shows the new tank
// in its place, and the lying flat tank's pictures come back.
void InfoTest::picturesOfTheEnds()
{
  QFETCH(QString, form);
  QFETCH(QString, item);
  QFETCH(QString, formula);
  QFETCH(QString, formulaSaid);
  QFETCH(QString, model);
  QFETCH(QString, modelSaid);
  const auto main = OpenForm1();
  QTest::mouseClick(&Child<QPushButton>(*main, "cmd_formel"), Qt::LeftButton);
  QTest::mouseClick(&Child<QPushButton>(*main, "cmd_Bild"), Qt::LeftButton);
  Form2* formulaWindow = OpenWindows<Form2>().first();
  Form3* modelWindow = OpenWindows<Form3>().first();
  const QPoint formulaPlace = formulaWindow->pos();
  // Taken before any choice is made, as the reference for the return to the flat lying tank at the
  // end.
  const QImage flatFormula = Child<TwipsPicture>(*formulaWindow, "Image1").grab().toImage();

  main->findChild<QAction*>(item)->trigger();
  if (form == QLatin1String("Herstellertabelle")) {
    // Two rows make up the chart, 0 litres at height 0 and 1000 at height 100. It is handed over
    // directly, the same rows once as text and once as values, without going through a file
    // dialog.
    const chart::MakerChart rows{.rows = {{.height = 0.0, .litres = 0.0}, {.height = 100.0, .litres = 1000.0}}};
    main->SetMakerChart(
        MakerChartChoice{.file = QStringLiteral("/tmp/t.csv"), .rows = MakerRowsText(rows), .chart = rows});
  } else {
    main->findChild<QAction*>(form)->trigger();
  }
  // Compares a window with the picture file it should show: its size, its pixels and its spoken
  // words. A failed check returns from this lambda only, not from the test function around it.
  const auto shows = [](InfoWindow& window, const char* name, const QString& file, const QString& said) {
    auto& picture = Child<TwipsPicture>(window, name);
    const QPixmap drawn = LoadPicture(file);
    QVERIFY(!drawn.isNull());
    // The size in device-independent pixels, since that is the unit of widget sizes.
    QCOMPARE(window.size(), drawn.deviceIndependentSize().toSize());
    QImage onWhite(drawn.size(), QImage::Format_RGB32); // as the window shows it
    // Transparent parts of the drawing show the white behind them, so the file is painted over
    // white before the comparison. Both images are RGB32, because a difference in format alone
    // could make them unequal.
    onWhite.fill(Qt::white);
    QPainter(&onWhite).drawPixmap(0, 0, drawn);
    QCOMPARE(picture.grab().toImage().convertToFormat(QImage::Format_RGB32), onWhite);
    // The focus can be demanded only of a window that is active; otherwise the check passes.
    QVERIFY(picture.hasFocus() || !window.isActiveWindow());
    // Name and description are joined, so the expected words may stand in either.
    const QString words = picture.accessibleName() + u' ' + picture.accessibleDescription();
    QVERIFY2(words.contains(said), qPrintable(words));
  };
  // Pointers are compared: these must be the very windows opened at the start, not new ones in
  // their place.
  QCOMPARE(OpenWindows<Form2>(), QList<Form2*>{formulaWindow});
  QCOMPARE(OpenWindows<Form3>(), QList<Form3*>{modelWindow});
  QCOMPARE(formulaWindow->pos(), formulaPlace);
  shows(*formulaWindow, "Image1", formula, formulaSaid);
  shows(*modelWindow, "Image2", model, modelSaid);

  main->findChild<QAction*>(QStringLiteral("Boden_flach"))->trigger();
  main->findChild<QAction*>(QStringLiteral("Form_liegend"))->trigger();
  QCOMPARE(Child<TwipsPicture>(*formulaWindow, "Image1").grab().toImage(), flatFormula);
  QCOMPARE(formulaWindow->size(), QSize(526, 65));
  QCOMPARE(modelWindow->size(), QSize(434, 422));
}

void InfoTest::modelInHighContrast_data()
{
  QTest::addColumn<QString>("form");
  // The bare name of the drawing; the test appends .gif for the usual one and _contrast.gif for
  // its twin.
  QTest::addColumn<QString>("model");
  QTest::newRow("lying, flat") << "Form_liegend"
                               << "tank_model";
  QTest::newRow("upright") << "Form_stehend"
                           << "model_upright_flach";
}

// "Hoher Kontrast" reaches "Bild": its measures and their letters black,
// from the twin drawn for it; switched while the window is open, and back.
void InfoTest::modelInHighContrast()
{
  QFETCH(QString, form);
  QFETCH(QString, model);
  const auto main = OpenForm1();
  main->findChild<QAction*>(form)->trigger();
  QTest::mouseClick(&Child<QPushButton>(*main, "cmd_Bild"), Qt::LeftButton);
  auto& window = *OpenWindows<Form3>().first();
  const auto onWhite = [](const QString& file) {
    const QPixmap drawn = LoadPicture(file);
    QImage image(drawn.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).drawPixmap(0, 0, drawn);
    return image;
  };
  // Grabs the picture afresh at each call, so every use sees the state after the latest switch.
  const auto shown = [&window] {
    return Child<TwipsPicture>(window, "Image2").grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  const QImage usual = onWhite(model + QStringLiteral(".gif"));
  const QImage contrast = onWhite(model + QStringLiteral("_contrast.gif"));
  // Were the two drawings the same, the comparisons below would pass without the switch doing
  // anything.
  QVERIFY(usual != contrast);
  QCOMPARE(shown(), usual);
  main->findChild<QAction*>(QStringLiteral("HoherKontrast"))->trigger();
  QCOMPARE(shown(), contrast);
  // No orange or red of the measures is left: every strongly coloured
  // pixel is the liquid's blue, or the gauge drawn on the flat tank.
  int warm = 0;
  for (int y = 0; y < contrast.height(); ++y)
    for (int x = 0; x < contrast.width(); ++x) {
      const QColor pixel = contrast.pixelColor(x, y);
      // Adds 1 for each warm pixel. Pure red, with hue 0 and saturation 255, counts; pure blue,
      // with hue 240, does not. Greys have hue -1 but saturation 0, so the first condition already
      // rules them out.
      warm += pixel.hsvSaturation() > 150 && (pixel.hsvHue() < 45 || pixel.hsvHue() > 330);
    }
  // The flat tank's drawing may keep up to 199 such pixels for its gauge; the upright one may have
  // none.
  QVERIFY2(warm < (model == QLatin1String("tank_model") ? 200 : 1), qPrintable(QString::number(warm)));
  // The same action switches back, and the open window must return to the usual drawing.
  main->findChild<QAction*>(QStringLiteral("HoherKontrast"))->trigger();
  QCOMPARE(shown(), usual);
}

void InfoTest::sketchFollowsTheTank_data()
{
  QTest::addColumn<QString>("form");
  QTest::addColumn<QString>("ends");
  QTest::addColumn<bool>("contrast");
  QTest::addColumn<QString>("sketch");
  QTest::addColumn<QString>("said");
  QTest::newRow("lying, flat") << "Form_liegend"
                               << "Boden_flach" << false << "sketch.gif"
                               << "Skizze des Tankquerschnitts";
  // The cross-section where D and h are read: the same for any ends.
  QTest::newRow("lying, Klöpper") << "Form_liegend"
                                  << "Boden_kloepper" << false << "sketch.gif"
                                  << "Skizze des Tankquerschnitts";
  QTest::newRow("upright, flat") << "Form_stehend"
                                 << "Boden_flach" << false << "sketch_upright_flach.gif"
                                 << "stehenden Tanks mit flachen Böden";
  QTest::newRow("upright, Korbbogen") << "Form_stehend"
                                      << "Boden_korbbogen" << false << "sketch_upright_korbbogen.gif"
                                      << "stehenden Tanks mit Korbbogenböden";
  // The contrast flag asks for the twin drawing, so the file name carries both the ends and the
  // suffix.
  QTest::newRow("upright, high contrast") << "Form_stehend"
                                          << "Boden_halbkugel" << true << "sketch_upright_halbkugel_contrast.gif"
                                          << "Halbkugelböden";
  QTest::newRow("sphere") << "Form_kugel"
                          << "Boden_flach" << false << "sketch_sphere.gif"
                          << "Kugeltanks";
  QTest::newRow("maker's chart") << "Herstellertabelle"
                                 << "Boden_flach" << false << "sketch_battery.gif"
                                 << "verbundener Tanks nach Herstellertabelle";
  QTest::newRow("maker's chart, high contrast") << "Herstellertabelle"
                                                << "Boden_flach" << true << "sketch_battery_contrast.gif"
                                                << "Herstellertabelle";
}

// The sketch beside the fields shows the tank the menu chose, and the
// seed's own sketch comes back with the lying tank with flat ends.
void InfoTest::sketchFollowsTheTank()
{
  QFETCH(QString, form);
  QFETCH(QString, ends);
  QFETCH(bool, contrast);
  QFETCH(QString, sketch);
  QFETCH(QString, said);
  const auto main = OpenForm1();
  // The sketch stays hidden until this button is clicked, and the test also checks that it is
  // visible.
  QTest::mouseClick(&Child<QPushButton>(*main, "cmd_Bild"), Qt::LeftButton);
  // This Image1 is the sketch on the main form, not the picture of the same name in Form2.
  auto& picture = Child<TwipsPicture>(*main, "Image1");
  const auto onWhite = [](const QString& file) {
    const QPixmap drawn = LoadPicture(file);
    QImage image(drawn.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).drawPixmap(0, 0, drawn);
    return image;
  };
  const auto shown = [&picture] { return picture.grab().toImage().convertToFormat(QImage::Format_RGB32); };
  const QImage seed = onWhite(QStringLiteral("sketch.gif"));
  QCOMPARE(shown(), seed);
  // Kept so that the way back is checked for the screen reader's words as well as for the pixels.
  const QString seedName = picture.accessibleName();

  // Contrast goes on before the tank is chosen, so the new sketch has to be picked in its contrast
  // drawing from the start.
  if (contrast)
    main->findChild<QAction*>(QStringLiteral("HoherKontrast"))->trigger();
  main->findChild<QAction*>(ends)->trigger();
  if (form == QLatin1String("Herstellertabelle")) {
    const chart::MakerChart rows{.rows = {{.height = 0.0, .litres = 0.0}, {.height = 100.0, .litres = 1000.0}}};
    main->SetMakerChart(
        MakerChartChoice{.file = QStringLiteral("/tmp/t.csv"), .rows = MakerRowsText(rows), .chart = rows});
  } else {
    main->findChild<QAction*>(form)->trigger();
  }
  QCOMPARE(shown(), onWhite(sketch));
  QVERIFY(picture.isVisible());
  QVERIFY2(picture.accessibleName().contains(said), qPrintable(picture.accessibleName()));

  // The seed was taken without high contrast, so the setting has to be undone before the last
  // comparison.
  if (contrast)
    main->findChild<QAction*>(QStringLiteral("HoherKontrast"))->trigger();
  main->findChild<QAction*>(QStringLiteral("Boden_flach"))->trigger();
  // Choosing a form must also leave the maker's chart, or the rows that set one could not get the
  // seed's sketch back.
  main->findChild<QAction*>(QStringLiteral("Form_liegend"))->trigger();
  QCOMPARE(shown(), seed);
  QCOMPARE(picture.accessibleName(), seedName);
}

// The Q_OBJECT class is defined in a source file and not in a header, so its generated moc code
// has to be included here, after the class.
PEGULON_TEST_MAIN(InfoTest)
#include "info_test.moc"
