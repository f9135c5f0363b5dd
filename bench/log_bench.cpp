// SPDX-License-Identifier: GPL-3.0-or-later
// The Tankbuch at scale: ten years of hourly readings (100 000) opened,
// derived and forecast, against opening the same file and counting its rows;
// the forecast's model alone against a straight line through the contents;
// the open-time check, quick_check against integrity_check; and one added
// reading as its own process against the same process computing one content.
// Usage: log_bench RUNS LOG_ADD_ONE

#include "statistics.h"
#include "timed_run.h"

#include "tankbuch/book_commands.h"
#include "tankbuch/forecast_model.h"
#include "tankbuch/forecast_text.h"
#include "tankbuch/time_text.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace pegulon;
using pegulon::bench::Median;
using pegulon::bench::TimedRun;

namespace {

// Times one call of the work with a clock that doesn't jump when the system time is set. Whatever
// the work creates locally is destroyed before the clock is read again, so closing a database
// inside it counts as well.
double Milliseconds(const std::function<void()>& work)
{
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Ten years of a sensor's hourly readings, a delivery each autumn.
bool Fill(const std::string& path, std::int64_t now)
{
  // The book is closed when this function returns, before the measurements open the file again.
  OpenOutcome opened = Tankbuch::Open(path);
  if (!opened.book)
    return false;
  Tankbuch& book = *opened.book;
  const Saved tank = book.SaveTank(TankInput{.name = "Heizöl",
                                             .shape = TankShape{.diameter = 2.0, .length = 6.25, .ends = FlatEnds},
                                             .reserveLitres = std::nullopt,
                                             .energyKwhPerLitre = HeatingOilKwhPerLitre,
                                             .forecast = {}});
  std::vector<ReadingInput> readings;
  std::vector<DeliveryInput> deliveries;
  // Counting back from now puts the last reading, number 99 999, one hour before now, so that no
  // entry lies in the future.
  const std::int64_t start = now - 100000 * 3600;
  for (int i = 0; i < 100000; ++i) {
    // A year is 365 days of 24 hours here, 8760 readings. The 100 000 readings therefore begin
    // twelve such years, the last one incomplete, and get twelve deliveries.
    const int hourOfYear = i % 8760;
    if (hourOfYear == 0)
      deliveries.push_back(DeliveryInput{
          .timeUtc = start + std::int64_t{i} * 3600 - 60, .litres = 12000, .pricePer100Litres = 95.0, .note = {}});
    // The height falls evenly from 180 cm towards 20 cm within each year and then starts again:
    // hour 4380 gives 180 - 80 = 100 cm.
    readings.push_back(ReadingInput{.timeUtc = start + std::int64_t{i} * 3600,
                                    .heightCm = 180.0 - 160.0 * hourOfYear / 8760.0,
                                    .fromTop = false,
                                    .note = {}});
  }
  return book.AddEntries(tank.id, readings, deliveries, now).saved;
}

double PragmaMilliseconds(const std::string& path, const char* pragma)
{
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  const double ms = Milliseconds([&] { sqlite3_exec(db, pragma, nullptr, nullptr, nullptr); });
  sqlite3_close(db);
  return ms;
}

} // namespace

int main(int argc, char* argv[])
{
  if (argc < 3) {
    std::fprintf(stderr, "usage: log_bench RUNS LOG_ADD_ONE\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const std::string addOne = argv[2];
  // The process number in the name keeps two benchmarks running at once out of each other's files.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("log_bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string big = (folder / "gross.sqlite").string();
  // Taken once and used for filling, deriving and forecasting, so that every run computes with the
  // same present moment.
  const std::int64_t now = NowUtc();
  if (!Fill(big, now)) {
    std::fprintf(stderr, "log_bench: cannot fill %s\n", big.c_str());
    return 1;
  }

  std::vector<double> count, full, quick, integrity;
  std::string sentence;
  // All four measurements take turns within a run, so that a slow spell of the machine doesn't
  // fall on just one of them.
  for (int run = 0; run < runs; ++run) {
    // The baseline opens and closes its own connection in every run, as the full path below does,
    // so that both pay for it.
    count.push_back(Milliseconds([&] {
      sqlite3* db = nullptr;
      sqlite3_open_v2(big.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
      sqlite3_exec(db, "SELECT count(*) FROM readings", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }));
    full.push_back(Milliseconds([&] {
      OpenOutcome opened = Tankbuch::Open(big);
      const Fetched<LoadedLog> loaded = LoadDerived(*opened.book, "", now);
      // Kept outside the lambda to be printed below, as a sample of what was computed.
      sentence = ForecastSentence(loaded.value->derived.forecast);
    }));
    quick.push_back(PragmaMilliseconds(big, "PRAGMA quick_check"));
    integrity.push_back(PragmaMilliseconds(big, "PRAGMA integrity_check"));
  }
  std::printf("Tankbuch, 100 000 readings (%d runs, median)\n", runs);
  std::printf("  open + COUNT(*) (baseline)               %8.1f ms\n", Median(count));
  std::printf("  open + check + load + derive + forecast  %8.1f ms  %5.1fx baseline  (target < 300 ms)\n", Median(full),
              Median(full) / Median(count));
  std::printf("    of which PRAGMA quick_check            %8.1f ms\n", Median(quick));
  std::printf("    PRAGMA integrity_check would take      %8.1f ms\n", Median(integrity));
  std::printf("  %s\n\n", sentence.c_str());

  // The forecast alone: the use model fitted and carried to the reserve,
  // against a straight line through the same contents.
  OpenOutcome bigBook = Tankbuch::Open(big);
  // Loaded once and outside the timing, so that line and model both start from contents already in
  // memory.
  const Fetched<LoadedLog> loaded = LoadDerived(*bigBook.book, "", now);
  // These three run parallel to the log's readings: entry i of each belongs to readings[i], which
  // the line's loop below relies on when it takes the time from the log. Entries without a content
  // are therefore kept as empty ones and not left out.
  std::vector<std::optional<double>> contents;
  std::vector<bool> rises;
  std::vector<double> heights;
  for (const DerivedReading& reading : loaded.value->derived.readings) {
    contents.push_back(reading.litres);
    rises.push_back(reading.missingDelivery);
    heights.push_back(reading.fillHeightCm);
  }
  std::vector<double> straight, model;
  // Collects the results of both computations, so that the compiler can't drop them as unused; the
  // test after the printout reads it for the same reason.
  double sink = 0.0;
  for (int run = 0; run < runs; ++run) {
    straight.push_back(Milliseconds([&] {
      // Sums for a least-squares line in a single pass; its slope is the use in litres per day.
      // Contents of 10, 8 and 6 at days 0, 1 and 2 give n = 3, sx = 3, sy = 24, sxx = 5, sxy = 20,
      // so (60 - 72) / (15 - 9) = -2.
      double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
      for (std::size_t i = 0; i < contents.size(); ++i) {
        if (!contents[i])
          continue;
        // Days relative to now, from about -4167 up to just below 0. Seconds since 1970 would make
        // the squares huge and cost the differences below their precision.
        const double x = static_cast<double>(loaded.value->log.readings[i].reading.timeUtc - now) / 86400.0;
        n += 1, sx += x, sy += *contents[i], sxx += x * x, sxy += x * *contents[i];
      }
      sink += (n * sxy - sx * sy) / (n * sxx - sx * sx);
    }));
    model.push_back(Milliseconds([&] {
      // Building the model is timed together with the forecast from it, as the baseline also
      // starts from the bare contents.
      const ForecastModel fitted(loaded.value->log, contents, rises, heights, now);
      sink += static_cast<double>(
          ForecastFrom(fitted, loaded.value->derived.reserveLitres, loaded.value->derived.fullLitres, 14, now)
              .reserveTime);
    }));
  }
  std::printf("Forecast of 100 000 readings (%d runs, median)\n", runs);
  std::printf("  a straight line through them (baseline)  %8.2f ms\n", Median(straight));
  std::printf("  the use model, fitted and carried        %8.2f ms  %5.1fx baseline  (target < 20 ms)\n\n",
              Median(model), Median(model) / Median(straight));
  if (sink == 0.0)
    std::printf("\n");

  const std::string small = (folder / "klein.sqlite").string();
  {
    // The block closes the new book before the child processes below open the same file.
    OpenOutcome opened = Tankbuch::Open(small);
    opened.book->SaveTank(TankInput{.name = "Tank",
                                    .shape = TankShape{.diameter = 2.0, .length = 6.25, .ends = FlatEnds},
                                    .reserveLitres = std::nullopt,
                                    .energyKwhPerLitre = std::nullopt,
                                    .forecast = {}});
  }
  std::vector<double> content, add, addToBig, addChecked;
  // The baseline runs in each round next to the three ways of adding. Readings added to the big
  // book stay there, two calls per round, so this part comes after the measurements that expect
  // 100 000 readings.
  for (int run = 0; run < runs; ++run) {
    content.push_back(TimedRun({addOne, "--inhalt", "80"}));
    add.push_back(TimedRun({addOne, small, "80"}));
    addToBig.push_back(TimedRun({addOne, big, "80"}));
    // With --ganz the program opens the file as Use::WholeLog instead of Use::OneChange; the rest
    // of the call is the same, so the difference to the line above is the cost of the check.
    addChecked.push_back(TimedRun({addOne, big, "80", "--ganz"}));
  }
  // Divides by the median of content, the same process computing without a book, so the start-up
  // of a process is in both sides of the ratio.
  const auto line = [&](const char* what, const std::vector<double>& samples, const char* target) {
    std::printf("  %-40s %8.2f ms  %5.2fx baseline%s\n", what, Median(samples), Median(samples) / Median(content),
                target);
  };
  std::printf("One reading from a cron job, as its own process (%d runs, median)\n", runs);
  std::printf("  compute one content (baseline)           %8.2f ms\n", Median(content));
  line("add one reading, log of one tank", add, "  (target < 2x)");
  line("add one reading, 100 000 readings", addToBig, "  (target < 2x)");
  line("  the same, every page checked first", addChecked, "");
  std::filesystem::remove_all(folder);
  return 0;
}
