// SPDX-License-Identifier: GPL-3.0-or-later
// The Tankbuch window's plot of ten years of hourly readings (100 000),
// given the log and drawn into a picture of the window's size, against an
// empty chart view of that size drawn in the same run. The numbers are
// derived once before: only the drawing is measured.
// Usage: plot_bench [ROUNDS]

#include "statistics.h"
#include "tankbuch/derived_entries.h"
#include "tankbuch_window/content_plot.h"

#include <QApplication>
#include <QChart>
#include <QChartView>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using pegulon::bench::Median;

namespace {

constexpr int Readings = 100000;
constexpr double TargetMilliseconds = 200.0;

// Falling by 2 cm a week, filled up again every half year.
pegulon::LoadedLog TenYearsHourly()
{
  pegulon::TankLog log{.tank = {.id = 1,
                                .name = "Keller",
                                .shape = {.diameter = 2.0, .length = 6.25, .ends = pegulon::FlatEnds},
                                .reserveLitres = std::nullopt,
                                .energyKwhPerLitre = std::nullopt,
                                .forecast = {}},
                       .readings = {},
                       .deliveries = {},
                       .degreeDays = {}};
  const std::int64_t start = 1'480'000'000;
  log.readings.reserve(Readings);
  for (int i = 0; i < Readings; ++i) {
    const double hoursIntoHalfYear = std::fmod(i, 4380.0);
    log.readings.push_back({.id = i + 1,
                            .reading = {.timeUtc = start + std::int64_t{i} * 3600,
                                        .heightCm = 180.0 - hoursIntoHalfYear * (2.0 / 168.0) + 0.3 * std::sin(i),
                                        .fromTop = false,
                                        .note = {}}});
  }
  const pegulon::DerivedLog derived =
      pegulon::DeriveLog(log, {.now = start + std::int64_t{Readings} * 3600, .energyKwhPerLitre = std::nullopt});
  return {.log = std::move(log), .derived = derived};
}

template <class Work> double Milliseconds(Work work)
{
  const auto begin = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

} // namespace

int main(int argc, char* argv[])
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const pegulon::LoadedLog loaded = TenYearsHourly();

  pegulon::ContentPlot plot(nullptr);
  QChartView empty(new QChart);
  for (QWidget* view : {static_cast<QWidget*>(&plot), static_cast<QWidget*>(&empty)}) {
    view->resize(740, 420);
    view->grab(); // fonts and caches warmed once
  }
  std::vector<double> drawn, baseline;
  volatile int sink = 0;
  // Interleaved, so that a busy moment of the machine hits both alike.
  for (int round = 0; round < rounds; ++round) {
    drawn.push_back(Milliseconds([&] {
      plot.Show(loaded);
      sink = plot.grab().width();
    }));
    baseline.push_back(Milliseconds([&] { sink = empty.grab().width(); }));
  }
  const double plotMs = Median(drawn);
  const double emptyMs = Median(baseline);
  std::printf("Tankbuch-Verlauf, %d Peilungen (Median aus %d):\n", Readings, rounds);
  std::printf("  leere Diagrammansicht  %8.2f ms\n", emptyMs);
  std::printf("  Verlauf gezeichnet     %8.2f ms  (%.1f x leer, Ziel unter %.0f ms: %s)\n", plotMs,
              emptyMs > 0.0 ? plotMs / emptyMs : 0.0, TargetMilliseconds,
              plotMs < TargetMilliseconds ? "erreicht" : "VERFEHLT");
  return 0;
}
