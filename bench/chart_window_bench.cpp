// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the dip chart window with 3 001 rows (D 30 m in steps of 1 cm),
// from creating it until its table is painted on the screen, against a
// window of the same size with an empty table, opened the same way; runs
// alternating, median of each.

#include "app/chart_window.h"
#include "statistics.h"
#include "surface/program_look.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using pegulon::bench::Median;

namespace {

// Notes the first paint of a table's rows.
class PaintWatch : public QObject {
public:
  explicit PaintWatch(QTableView& table) { table.viewport()->installEventFilter(this); }
  bool painted = false;

protected:
  bool eventFilter(QObject*, QEvent* event) override
  {
    if (event->type() == QEvent::Paint)
      painted = true;
    return false;
  }
};

// Milliseconds from before `open` until the table it returns has been
// painted; negative if it never was.
template <class Open> double TimeToPaint(Open open)
{
  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<QWidget> window = open();
  auto* table = window->findChild<QTableView*>();
  if (!table)
    return -1.0;
  PaintWatch watch(*table);
  window->show();
  while (!watch.painted && clock.elapsed() < 10000)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  const double milliseconds = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  window->close();
  window.reset();
  QApplication::processEvents();
  return watch.painted ? milliseconds : -1.0;
}

std::unique_ptr<QWidget> ChartOf3001Rows()
{
  auto window = std::make_unique<pegulon::ChartWindow>(nullptr);
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  if (window->ShowTank({.diameter = 30.0, .length = 100.0, .ends = pegulon::KloepperEnds}))
    return nullptr;
  const auto* table = window->findChild<QTableView*>();
  if (!table || table->model()->rowCount() != 3001)
    return nullptr;
  return window;
}

std::unique_ptr<QWidget> EmptyTable()
{
  auto window = std::make_unique<QWidget>();
  auto* table = new QTableView(window.get());
  table->setModel(new QStandardItemModel(0, 3, table));
  (new QVBoxLayout(window.get()))->addWidget(table);
  window->resize(520, 600);
  return window;
}

} // namespace

int main(int argc, char* argv[])
{
  QApplication application(argc, argv);
  pegulon::UseProgramLook();
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  if (!ChartOf3001Rows()) {
    std::fprintf(stderr, "chart_window_bench: the chart does not have 3001 rows\n");
    return 1;
  }
  // One unmeasured opening each loads fonts and plugins for both.
  TimeToPaint(ChartOf3001Rows);
  TimeToPaint(EmptyTable);
  std::vector<double> chart;
  std::vector<double> empty;
  for (int run = 0; run < runs; ++run) {
    const bool chartFirst = run % 2 == 0;
    for (int i = 0; i < 2; ++i) {
      const bool measureChart = (i == 0) == chartFirst;
      const double milliseconds = measureChart ? TimeToPaint(ChartOf3001Rows) : TimeToPaint(EmptyTable);
      if (milliseconds < 0) {
        std::fprintf(stderr, "chart_window_bench: a window was never painted\n");
        return 1;
      }
      (measureChart ? chart : empty).push_back(milliseconds);
    }
  }
  const double chartTime = Median(chart);
  const double emptyTime = Median(empty);
  std::printf("Chart window until its table is painted, median of %d runs each\n", runs);
  std::printf("  %-34s %10.1f ms\n", "Peiltabelle, 3001 rows", chartTime);
  std::printf("  %-34s %10.1f ms %9.2fx\n", "empty table window", emptyTime, chartTime / emptyTime);
  std::printf("  (target: under 150 ms)\n");
  return 0;
}
