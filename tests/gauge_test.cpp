// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/cylinder_content.h"
#include "form_fixture.h"
#include "gauge/gauge.h"
#include "surface/step_timer.h"
#include "surface/twips_line.h"
#include "surface/twips_picture.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <limits>

using namespace pegulon;
using namespace pegulon::test;

namespace {

WindowState AfterReset()
{
  WindowState state;
  state.NeedleCentreX = 7110.0f;
  state.NeedleCentreY = 1290.0f;
  state.NeedleRadius = 825.0f;
  return state;
}

// Where the tip stands on the scale after the given tick.
TwipsPoint TipForCount(int count) { return *NeedleTip(count / 2.0 - 144.996, AfterReset()); }

struct Sweep {
  int ticks = 0;          // until the timer stopped
  int lastMove = 0;       // count of the last tick that moved the needle
  TwipsPoint end;         // where the needle ended
  QStringList labelTexts; // one per tick
};

// Runs the tick handler by hand, as the timer would, until it stops itself.
Sweep RunSweep(Form1& form, double percent)
{
  auto& needle = Child<TwipsLine>(form, "SecZ");
  auto& timer = Child<StepTimer>(form, "Timer1");
  auto& label = Child<QLabel>(form, "lbl_MEM");
  form.State().FillPercent = percent;
  form.State().TickCount = 0;
  timer.SetEnabled(true);
  Sweep sweep;
  while (timer.IsEnabled() && sweep.ticks < 1000) {
    const TwipsPoint before = needle.End();
    form.Timer1_Timer();
    ++sweep.ticks;
    sweep.labelTexts.append(label.text());
    if (needle.End() != before)
      sweep.lastMove = sweep.ticks;
  }
  sweep.end = needle.End();
  return sweep;
}

} // namespace

class GaugeTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void needleTip_data();
  void needleTip();
  void outOfRange_data();
  void outOfRange();
  void drehenKeepsPivot();
  void zeroMarkAtLoad();
  void sweep37();
  void sweeps_data();
  void sweeps();
  void zeroPercentKeepsNeedle();
  void clickRestartsSweep();
  void messageBoxEndsSweep();
  void realTimer();
  void tickCountSaturates();
  void needleOnScreen();
};

void GaugeTest::init() { ForgetSettings(); }

void GaugeTest::needleTip_data()
{
  QTest::addColumn<double>("X");
  QTest::addColumn<float>("x");
  QTest::addColumn<float>("y");
  QTest::newRow("0 % mark at load") << -84.996 << 6697.0f << 2005.0f;
  QTest::newRow("first tick") << -144.496 << 6625.0f << 1958.0f;
  QTest::newRow("third tick") << -143.496 << 6557.0f << 1904.0f;
  QTest::newRow("5 o'clock") << -94.996 << 7522.0f << 2005.0f;
  QTest::newRow("half to even: 0.5 is 0") << 0.5 << 7110.0f << 465.0f;
  QTest::newRow("half to even: 1.5 is 2") << 1.5 << 7281.0f << 484.0f;
  // The sine of a whole turn is a tiny negative number: one twip less.
  QTest::newRow("12 o'clock at -120") << -120.496 << 7109.0f << 465.0f;
}

void GaugeTest::needleTip()
{
  QFETCH(double, X);
  QFETCH(float, x);
  QFETCH(float, y);
  const auto tip = NeedleTip(X, AfterReset());
  QVERIFY(tip);
  QCOMPARE(*tip, (TwipsPoint{x, y}));
}

void GaugeTest::outOfRange_data()
{
  QTest::addColumn<double>("X");
  QTest::newRow("above 16 bits") << 32767.5000001;
  QTest::newRow("below 16 bits") << -32769.0;
  QTest::newRow("huge") << 1e300;
  QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
  QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
}

void GaugeTest::outOfRange()
{
  QFETCH(double, X);
  QVERIFY(!NeedleTip(X, AfterReset()));
  const auto form = OpenForm1();
  auto& needle = Child<TwipsLine>(*form, "SecZ");
  const TwipsPoint before = needle.End();
  QVERIFY(!Drehen(X, form->State(), needle));
  QCOMPARE(needle.End(), before);
  QVERIFY(NeedleTip(32767.0, AfterReset()));
  QVERIFY(NeedleTip(-32768.0, AfterReset()));
}

void GaugeTest::drehenKeepsPivot()
{
  const auto form = OpenForm1();
  auto& needle = Child<TwipsLine>(*form, "SecZ");
  const TwipsPoint pivot = needle.Start();
  for (const double X : {-84.996, 0.5, 1.5, -120.0, 17.25})
    Drehen(X, form->State(), needle);
  QCOMPARE(needle.Start(), pivot);
  QCOMPARE(needle.End(), *NeedleTip(17.25, form->State()));
}

void GaugeTest::zeroMarkAtLoad()
{
  const auto form = OpenForm1();
  QCOMPARE(Child<TwipsLine>(*form, "SecZ").End(), (TwipsPoint{6697, 2005}));
  QCOMPARE(Child<QLabel>(*form, "lbl_MEM").text(), QStringLiteral("Füllstand"));
}

// 80 / 2 / 6,25: 37.353 %.
void GaugeTest::sweep37()
{
  const auto form = OpenForm1();
  auto& needle = Child<TwipsLine>(*form, "SecZ");
  auto& clip = Child<TwipsPicture>(*form, "clip");
  auto& timer = Child<StepTimer>(*form, "Timer1");
  auto& label = Child<QLabel>(*form, "lbl_MEM");
  SetInputs(*form, QStringLiteral("80"), QStringLiteral("2"), QStringLiteral("6,25"));
  form->cmd_start_Click();
  QVERIFY(timer.IsEnabled());

  for (int count = 1; count <= 37; ++count) {
    form->Timer1_Timer();
    QCOMPARE(label.text(), QStringLiteral("37,3 % voll"));
    QCOMPARE(needle.End(), TipForCount(count));
    QVERIFY(timer.IsEnabled());
    QVERIFY(!clip.isVisible());
  }
  const TwipsPoint last = needle.End();
  form->Timer1_Timer(); // tick 38 stops without moving
  QVERIFY(!timer.IsEnabled());
  QVERIFY(clip.isVisible());
  QCOMPARE(needle.End(), last);
  QCOMPARE(needle.End(), *NeedleTip(-126, form->State()));
  QCOMPARE(form->State().TickCount, std::int16_t{38});
}

void GaugeTest::sweeps_data()
{
  QTest::addColumn<double>("percent");
  QTest::addColumn<QString>("label");
  QTest::addColumn<int>("ticks");
  QTest::addColumn<int>("lastMove");
  QTest::addColumn<double>("endUnits"); // needle position at the end, if it moved
  QTest::newRow("0,0599") << 0.0599 << "0,05 % voll" << 1 << 0 << 0.0;
  QTest::newRow("5,5") << 5.5 << "5,5 % voll" << 6 << 5 << -142.0;
  QTest::newRow("50: straight up") << 50.0 << "50 % voll" << 50 << 49 << -120.0;
  QTest::newRow("99,94: 5 o'clock") << 99.94 << "99,9 % voll" << 100 << 99 << -95.0;
  // Written with an exponent, 5E-05 and 5,36843320240374E-06 (h 0,001 in a
  // tank of 1 m): the label takes its characters from 0,00005 and 0,0000053…
  QTest::newRow("0,00005: exponent form") << 0.00005 << "0,00 % voll" << 1 << 0 << 0.0;
  QTest::newRow("5,36E-06: exponent form")
      << CylinderContent(0.001, 1.0, 6.0).percent << "0,00 % voll" << 1 << 0 << 0.0;
  QTest::newRow("0,0001: still positional") << 0.0001 << "0,00 % voll" << 1 << 0 << 0.0;
  QTest::newRow("a hair over 100") << 100.000000011 << "100, % voll" << 101 << 100 << -95.0;
  QTest::newRow("full tank") << 100.0 << "100 % voll" << 100 << 99 << -95.0;
}

void GaugeTest::sweeps()
{
  QFETCH(double, percent);
  QFETCH(QString, label);
  QFETCH(int, ticks);
  QFETCH(int, lastMove);
  QFETCH(double, endUnits);
  const auto form = OpenForm1();
  const Sweep sweep = RunSweep(*form, percent);
  QCOMPARE(sweep.ticks, ticks);
  QCOMPARE(sweep.labelTexts, QStringList(ticks, label)); // the label does not count up
  QVERIFY(Child<TwipsPicture>(*form, "clip").isVisible());
  if (lastMove > 0) {
    // The needle moves every second tick, so the last move may lie earlier.
    QVERIFY(sweep.lastMove <= lastMove && sweep.lastMove >= lastMove - 1);
    QCOMPARE(sweep.end, *NeedleTip(endUnits, form->State()));
  } else {
    QCOMPARE(sweep.lastMove, 0);
  }
}

// A sweep to 0 % stops on its first tick and leaves the needle wherever an
// earlier result put it.
void GaugeTest::zeroPercentKeepsNeedle()
{
  const auto form = OpenForm1();
  RunSweep(*form, 50.0);
  const TwipsPoint up = Child<TwipsLine>(*form, "SecZ").End();
  Child<QLineEdit>(*form, "h").setText(QStringLiteral("0"));
  form->cmd_start_Click();
  form->Timer1_Timer();
  QVERIFY(!Child<StepTimer>(*form, "Timer1").IsEnabled());
  QCOMPARE(Child<QLabel>(*form, "lbl_MEM").text(), QStringLiteral("0 % voll"));
  QCOMPARE(Child<TwipsLine>(*form, "SecZ").End(), up);
}

void GaugeTest::clickRestartsSweep()
{
  const auto form = OpenForm1();
  auto& needle = Child<TwipsLine>(*form, "SecZ");
  form->cmd_start_Click(); // 50 / 1 / 6
  for (int i = 0; i < 20; ++i)
    form->Timer1_Timer();
  QCOMPARE(form->State().TickCount, std::int16_t{20});
  Child<QLineEdit>(*form, "h").setText(QStringLiteral("80"));
  Child<QLineEdit>(*form, "D").setText(QStringLiteral("2"));
  form->cmd_start_Click();
  QCOMPARE(form->State().TickCount, std::int16_t{0});
  QVERIFY(Child<StepTimer>(*form, "Timer1").IsEnabled());
  form->Timer1_Timer();
  QCOMPARE(needle.End(), TipForCount(1)); // back to the start of the scale
  QCOMPARE(Child<QLabel>(*form, "lbl_MEM").text(), QStringLiteral("37,3 % voll"));
}

// The ticks go on while the message box is open; the reset before it set
// the percentage to 0, so the next tick ends the sweep.
void GaugeTest::messageBoxEndsSweep()
{
  const auto form = OpenForm1();
  auto& timer = Child<StepTimer>(*form, "Timer1");
  auto& label = Child<QLabel>(*form, "lbl_MEM");
  auto& clip = Child<TwipsPicture>(*form, "clip");
  form->cmd_start_Click();
  QTRY_VERIFY(form->State().TickCount >= 5);
  QVERIFY(timer.IsEnabled());

  Child<QLineEdit>(*form, "h").setText(QStringLiteral("101"));
  bool endedWhileOpen = false;
  MessageCatcher catcher;
  catcher.closeWhen = [&] {
    endedWhileOpen = !timer.IsEnabled() && clip.isVisible() && label.text() == QStringLiteral("0 % voll");
    return endedWhileOpen;
  };
  form->cmd_start_Click();
  QCOMPARE(catcher.count, 1);
  QVERIFY(endedWhileOpen);
}

void GaugeTest::realTimer()
{
  const auto form = OpenForm1();
  SetInputs(*form, QStringLiteral("80"), QStringLiteral("2"), QStringLiteral("6,25"));
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_start"), Qt::LeftButton);
  QTRY_VERIFY(Child<TwipsPicture>(*form, "clip").isVisible());
  QVERIFY(!Child<StepTimer>(*form, "Timer1").IsEnabled());
  QCOMPARE(form->State().TickCount, std::int16_t{38});
  QCOMPARE(Child<QLabel>(*form, "lbl_MEM").text(), QStringLiteral("37,3 % voll"));
  QCOMPARE(Child<TwipsLine>(*form, "SecZ").End(), *NeedleTip(-126, form->State()));
}

// Should ticks keep coming with a percentage no count reaches, the count
// stops at its largest value instead of overflowing.
void GaugeTest::tickCountSaturates()
{
  const auto form = OpenForm1();
  form->State().FillPercent = 1e9;
  form->State().TickCount = 32766;
  form->Timer1_Timer();
  QCOMPARE(form->State().TickCount, std::int16_t{32767});
  form->Timer1_Timer();
  QCOMPARE(form->State().TickCount, std::int16_t{32767});
}

namespace {

bool IsNeedleRed(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80; }

// Red pixels along the painted needle, from just outside the centre dot to
// the tip, but where the gauge label lies over it; none a little beyond the
// tip.
void CheckNeedleOnScreen(Form1& form, TwipsPoint tip)
{
  const QImage image = LayoutOf(form).grab().toImage();
  const QRect label = Child<QLabel>(form, "lbl_MEM").geometry();
  const QPointF pivot = ToPixels(TwipsPoint{7110, 1317.5f});
  const QPointF end = ToPixels(tip);
  for (double t = 0.3; t <= 0.96; t += 0.06) {
    const QPoint at = (pivot + (end - pivot) * t).toPoint();
    if (label.contains(at))
      continue;
    QVERIFY2(IsNeedleRed(image.pixel(at)), qPrintable(QStringLiteral("t %1 at %2, %3").arg(t).arg(at.x()).arg(at.y())));
  }
  const QPoint beyond = (pivot + (end - pivot) * 1.2).toPoint();
  QVERIFY2(!IsNeedleRed(image.pixel(beyond)), "the needle reaches past its tip");
  // The centre dot covers the pivot: its deep red round about it, where the
  // dial is white, green or pink.
  const QPoint centre = pivot.toPoint();
  for (const QPoint offset : {QPoint(0, 0), QPoint(-5, 0), QPoint(5, 0), QPoint(0, -5), QPoint(0, 5)}) {
    const QRgb pixel = image.pixel(centre + offset);
    QVERIFY2(qRed(pixel) > 100 && qGreen(pixel) < 60 && qBlue(pixel) < 60, "the centre dot over the pivot");
  }
}

} // namespace

// What the user sees of the needle: at load on the 0 % mark, after a sweep
// to 50 % straight up.
void GaugeTest::needleOnScreen()
{
  const auto form = OpenForm1();
  CheckNeedleOnScreen(*form, TwipsPoint{6697, 2005});
  RunSweep(*form, 50.0);
  CheckNeedleOnScreen(*form, TwipsPoint{7109, 465});
}

PEGULON_TEST_MAIN(GaugeTest)
#include "gauge_test.moc"
