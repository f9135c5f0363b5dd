// SPDX-License-Identifier: GPL-3.0-or-later
// The Tankbuch window opened on a book of 1 000 000 hourly readings against
// the same window on a book of 100, each in a process of its own: the time
// from the window's making until it is first drawn, the time until the
// seasons and the plot of every reading are in, and the peak memory.
// Usage: tankbuch_window_bench ROUNDS BIG_BOOK   (BIG_BOOK: tests/big_book)
//        tankbuch_window_bench --once FILE        (one opening, for the above)

#include "statistics.h"
#include "tankbuch_window/tankbuch_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using pegulon::bench::Median;

namespace {

constexpr double TimeTarget = 2.0; // × the small book
constexpr double MemoryTargetMb = 64.0;

int OpenOnce(int argc, char* argv[])
{
  QApplication application(argc, argv);
  QElapsedTimer clock;
  clock.start();
  auto* window = new pegulon::TankbuchWindow(nullptr, {});
  if (const std::optional<QString> failed = window->Open(argv[2])) {
    std::fprintf(stderr, "%s\n", qPrintable(*failed));
    return 1;
  }
  window->show();
  window->grab(); // drawn once, table, plot and all
  const double drawn = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  // The seasons come with the way through every reading.
  auto* seasons = window->findChild<QTableWidget*>(QStringLiteral("tbl_Heizperioden"));
  while (seasons && seasons->rowCount() == 0 && clock.elapsed() < 60000)
    application.processEvents(QEventLoop::WaitForMoreEvents, 5);
  const double settled = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%.3f %.3f %ld\n", drawn, settled, usage.ru_maxrss);
  delete window;
  return 0;
}

struct Opening {
  double drawn = 0.0, settled = 0.0, peakKb = 0.0;
};

bool Run(const QString& self, const QString& file, Opening& opening)
{
  QProcess child;
  child.start(self, {QStringLiteral("--once"), file});
  if (!child.waitForFinished(120000) || child.exitCode() != 0)
    return false;
  return std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf", &opening.drawn, &opening.settled,
                     &opening.peakKb) == 3;
}

} // namespace

int main(int argc, char* argv[])
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc == 3 && std::string(argv[1]) == "--once")
    return OpenOnce(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "Aufruf: tankbuch_window_bench RUNDEN BIG_BOOK\n");
    return 2;
  }
  QCoreApplication application(argc, argv);
  const int rounds = std::max(1, std::atoi(argv[1]));
  QTemporaryDir folder;
  // The window's settings and geometry stay in the scratch folder.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(QStringLiteral("config"))));
  const QString small = folder.filePath(QStringLiteral("100.sqlite"));
  const QString large = folder.filePath(QStringLiteral("1000000.sqlite"));
  for (const auto& [file, count] : {std::pair{small, "100"}, std::pair{large, "1000000"}})
    if (QProcess::execute(QString::fromLocal8Bit(argv[2]), {file, QString::fromLatin1(count)}) != 0) {
      std::fprintf(stderr, "big_book scheiterte\n");
      return 1;
    }
  const QString self = QCoreApplication::applicationFilePath();
  std::vector<double> smallDrawn, largeDrawn, smallSettled, largeSettled, smallPeak, largePeak;
  Opening warm;
  Run(self, small, warm); // the files and libraries in the page cache
  Run(self, large, warm);
  // Interleaved, so that a busy moment of the machine hits both alike.
  for (int round = 0; round < rounds; ++round) {
    Opening a, b;
    if (!Run(self, small, a) || !Run(self, large, b)) {
      std::fprintf(stderr, "das Fenster ließ sich nicht öffnen\n");
      return 1;
    }
    smallDrawn.push_back(a.drawn);
    smallSettled.push_back(a.settled);
    smallPeak.push_back(a.peakKb);
    largeDrawn.push_back(b.drawn);
    largeSettled.push_back(b.settled);
    largePeak.push_back(b.peakKb);
  }
  const double ratio = Median(largeDrawn) / Median(smallDrawn);
  const double moreMb = (Median(largePeak) - Median(smallPeak)) / 1024.0;
  std::printf("Tankbuch-Fenster, 1 000 000 gegen 100 Peilungen (Median aus %d):\n", rounds);
  std::printf("  bis gezeichnet        %8.1f ms gegen %8.1f ms  (%.2f x, Ziel %.0f x: %s)\n", Median(largeDrawn),
              Median(smallDrawn), ratio, TimeTarget, ratio <= TimeTarget ? "erreicht" : "VERFEHLT");
  std::printf("  bis Heizperioden da   %8.1f ms gegen %8.1f ms  (%.2f x)\n", Median(largeSettled), Median(smallSettled),
              Median(largeSettled) / Median(smallSettled));
  std::printf("  Speicher (Spitze)     %8.1f MB gegen %8.1f MB  (%+.1f MB, Ziel höchstens +%.0f MB: %s)\n",
              Median(largePeak) / 1024.0, Median(smallPeak) / 1024.0, moreMb, MemoryTargetMb,
              moreMb <= MemoryTargetMb ? "erreicht" : "VERFEHLT");
  return 0;
}
