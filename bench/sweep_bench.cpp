// SPDX-License-Identifier: GPL-3.0-or-later
// Sweep cadence: a real main window on the real timer. The needle takes one
// 10 ms tick a percent, so the wall time of a sweep against ticks × 10 ms
// shows how closely the timer keeps its cadence.

#include "app/main_window.h"
#include "settings/input_settings.h"
#include "statistics.h"
#include "surface/step_timer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using pegulon::bench::Median;

namespace {

// The inputs are kept as text because they are typed into the window's fields, decimal comma
// included.
struct SweepCase {
  const char* h;
  const char* D;
  const char* L;
  int ticks; // ticks until the needle stops
};

// A sweep that does not stop in time keeps finished false and its time at 0, so only finished ones
// may enter the median.
struct Sweep {
  double milliseconds = 0.0;
  int ticks = 0;
  bool finished = false;
};

// Looks the field up by its object name. qFatal ends the program on an unknown name, so the
// reference returned is never null.
QLineEdit& Field(pegulon::Form1& window, const char* name)
{
  auto* field = window.findChild<QLineEdit*>(QString::fromLatin1(name));
  if (!field)
    qFatal("no field %s", name);
  return *field;
}

// Fills in the fields, starts the sweep through the window's own click handler and runs a local
// event loop until the timer is found disabled after a tick. The result counts the ticks, the last
// one included.
Sweep RunSweep(pegulon::Form1& window, pegulon::StepTimer& timer, const SweepCase& inputs)
{
  Field(window, "h").setText(QString::fromUtf8(inputs.h));
  Field(window, "D").setText(QString::fromUtf8(inputs.D));
  Field(window, "L").setText(QString::fromUtf8(inputs.L));
  // Painting from the text changes is done before the clock starts.
  QCoreApplication::processEvents();

  Sweep sweep;
  QEventLoop loop;
  QElapsedTimer clock;
  // Connected after the window's own handler, so it sees each tick's outcome.
  const auto counter = QObject::connect(&timer, &pegulon::StepTimer::Tick, &loop, [&] {
    ++sweep.ticks;
    if (!timer.IsEnabled()) {
      sweep.milliseconds = static_cast<double>(clock.nsecsElapsed()) / 1e6;
      sweep.finished = true;
      loop.quit();
    }
  });
  // Gives up after 10 s, leaving finished false. With the loop as context, a timeout still pending
  // from a finished sweep cannot fire into the next one.
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  clock.start();
  window.cmd_start_Click();
  // If the click left the timer off, no tick would end the loop, so it is not entered.
  if (timer.IsEnabled())
    loop.exec();
  QObject::disconnect(counter);
  return sweep;
}

} // namespace

int main(int argc, char* argv[])
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir config;
  if (!config.isValid())
    return 1;
  // Set before the window exists, so that settings are looked up in the empty temporary folder and
  // not in the user's own.
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(pegulon::ApplicationTitle));
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
  const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;

  pegulon::Form1 window;
  window.show();
  auto* timer = window.findChild<pegulon::StepTimer*>(QStringLiteral("Timer1"));
  if (!timer)
    qFatal("no Timer1");
  // Let the window settle: first paint, fonts, pictures.
  QEventLoop settle;
  QTimer::singleShot(300, &settle, &QEventLoop::quit);
  settle.exec();

  // Nominally 380 ms and 1000 ms: a fixed delay of 10 ms weighs 2.6 % in the first and 1 % in the
  // second.
  const SweepCase cases[] = {{"80", "2", "6,25", 38}, {"100", "1", "6", 100}};
  std::printf("Sweep on the real timer (%s), %d runs each\n", qPrintable(QGuiApplication::platformName()), runs);
  std::printf("  %-14s %6s %6s %12s %12s %14s\n", "h / D / L", "ticks", "ran", "nominal [ms]", "median [ms]",
              "measured/nom.");
  int result = 0;
  for (const SweepCase& inputs : cases) {
    std::vector<double> times;
    int ticks = 0;
    for (int run = 0; run < runs; ++run) {
      const Sweep sweep = RunSweep(window, *timer, inputs);
      if (!sweep.finished) {
        std::fprintf(stderr, "sweep_bench: the sweep for %s / %s / %s did not stop\n", inputs.h, inputs.D, inputs.L);
        return 1;
      }
      // The first run has no predecessor to compare with. As every later run must match the one
      // before, checking the last count against the expected one below covers them all.
      if (run > 0 && sweep.ticks != ticks)
        result = 1;
      ticks = sweep.ticks;
      times.push_back(sweep.milliseconds);
    }
    const double nominal = inputs.ticks * 10.0;
    const double median = Median(times);
    const QString label = QStringLiteral("%1 / %2 / %3").arg(inputs.h, inputs.D, inputs.L);
    std::printf("  %-14s %6d %6d %12.0f %12.1f %13.3fx%s\n", qPrintable(label), inputs.ticks, ticks, nominal, median,
                median / nominal, ticks == inputs.ticks ? "" : "   (tick count differs)");
    if (ticks != inputs.ticks)
      result = 1;
  }
  // The exit status depends on the tick counts and on sweeps stopping, not on this target.
  std::printf("  target: within 5 %% of nominal (0.950x to 1.050x)\n");
  return result;
}
