// SPDX-License-Identifier: GPL-3.0-or-later
// The listings at 10 000, 100 000 and 1 000 000 hourly readings: --buch as
// text, CSV and JSON and --prognose against the sqlite3 shell listing the
// same rows, and their peak memory against that for 10 000 readings.
// Usage: listing_bench RUNS PEGULON BIG_BOOK SQLITE3

#include "statistics.h"
#include "timed_run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using pegulon::bench::Median;

namespace {

// The negative defaults stand for a failed measurement; Sample returns them untouched when a run
// fails.
struct Sampled {
  double milliseconds = -1.0;
  long peakKibibytes = -1;
};

// Runs the same call several times and condenses it to the median time and the highest peak of any
// run. A single failed run discards the whole sample, so a median never rests on fewer runs than
// asked for.
Sampled Sample(int runs, const std::vector<std::string>& arguments)
{
  std::vector<double> times;
  long peak = 0;
  for (int i = 0; i < runs; ++i) {
    const pegulon::bench::TimedOutcome run = pegulon::bench::TimedRunWithPeak(arguments);
    if (run.milliseconds < 0.0)
      return {};
    times.push_back(run.milliseconds);
    peak = std::max(peak, run.peakKibibytes);
  }
  return {.milliseconds = Median(times), .peakKibibytes = peak};
}

// The rows a listing shows, as the sqlite3 shell lists them: every reading
// and delivery of the tank in time order.
const char* const FloorQuery =
    "SELECT 'Peilung', time_utc, height_cm, from_top, note FROM readings WHERE tank_id = 1 "
    "UNION ALL SELECT 'Lieferung', time_utc, litres, price_per_100_l, note FROM deliveries WHERE tank_id = 1 "
    "ORDER BY 2";

} // namespace

int main(int argc, char* argv[])
{
  if (argc != 5) {
    std::fprintf(stderr, "usage: listing_bench RUNS PEGULON BIG_BOOK SQLITE3\n");
    return 2;
  }
  // At least one run, also when the argument is no number and atoi gives 0, so that the median has
  // a sample.
  const int runs = std::max(1, std::atoi(argv[1]));
  const std::string pegulon = argv[2], bigBook = argv[3], sqlite3 = argv[4];
  char folderTemplate[] = "/tmp/pegulon-listing-bench.XXXXXX";
  // mkdtemp writes the generated name over the X's, which is why the template is a writable array
  // and not a string constant.
  if (!mkdtemp(folderTemplate))
    return 1;
  const std::filesystem::path folder = folderTemplate;
  // The memory table at the end reads the peaks by position, 0 for 10 000, 1 for 100 000 and 2 for
  // 1 000 000, so it depends on this order and on there being three sizes.
  const int counts[] = {10000, 100000, 1000000};
  struct Listing {
    const char* name;
    std::vector<std::string> options;
  };
  // The options follow the program and its --buch-datei in each call. The listing that writes to a
  // file puts it in the scratch folder, so that it goes when the folder is removed.
  const std::vector<Listing> listings = {{"--buch", {"--buch"}},
                                         {"--buch --csv", {"--buch", "--csv"}},
                                         {"--buch --csv DATEI", {"--buch", "--csv", (folder / "out.csv").string()}},
                                         {"--buch --json", {"--buch", "--json"}},
                                         {"--prognose", {"--prognose"}}};
  std::printf("Listings of hourly readings, median of %d runs, against sqlite3 listing the same rows\n", runs);
  std::printf("%-20s %9s %12s %10s %8s %12s\n", "", "readings", "pegulon ms", "sqlite3 ms", "ratio", "peak MiB");
  std::vector<std::vector<long>> peaks(listings.size());
  for (const int count : counts) {
    const std::string book = (folder / ("book-" + std::to_string(count) + ".sqlite")).string();
    // Only the sign of the time matters here: making the book is not part of the measurement, but
    // a negative value means that it failed.
    if (pegulon::bench::TimedRun({bigBook, book, std::to_string(count)}) < 0.0) {
      std::fprintf(stderr, "listing_bench: %s could not make %s\n", bigBook.c_str(), book.c_str());
      return 1;
    }
    // Measured once per size, before the listings; all listings of that size are divided by this
    // same time.
    const Sampled floor = Sample(runs, {sqlite3, book, FloorQuery});
    for (std::size_t l = 0; l < listings.size(); ++l) {
      std::vector<std::string> call = {pegulon, "--buch-datei", book};
      call.insert(call.end(), listings[l].options.begin(), listings[l].options.end());
      const Sampled listed = Sample(runs, call);
      // One entry per size, pushed even for a failed sample, so that the positions keep matching
      // the sizes.
      peaks[l].push_back(listed.peakKibibytes);
      std::printf("%-20s %9d %12.1f %10.1f %7.2fx %12.1f\n", listings[l].name, count, listed.milliseconds,
                  floor.milliseconds, listed.milliseconds / floor.milliseconds, listed.peakKibibytes / 1024.0);
    }
  }
  std::printf("\nPeak memory against 10 000 readings (the goal: within 8 MiB at 1 000 000)\n");
  std::printf("%-20s %16s %16s %14s\n", "", "100 000 − 10 000", "1 M − 10 000", "1 M / 10 000");
  // Peaks are in KiB, hence the division by 1024. Peaks of 20480 KiB at 10 000 readings and 24576
  // KiB at 1 000 000 would print as 4.0 MiB more and 1.20x.
  for (std::size_t l = 0; l < listings.size(); ++l)
    std::printf("%-20s %12.1f MiB %12.1f MiB %13.2fx\n", listings[l].name, (peaks[l][1] - peaks[l][0]) / 1024.0,
                (peaks[l][2] - peaks[l][0]) / 1024.0, static_cast<double>(peaks[l][2]) / peaks[l][0]);
  std::filesystem::remove_all(folder);
  return 0;
}
