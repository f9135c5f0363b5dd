// SPDX-License-Identifier: GPL-3.0-or-later
// A second process on the same Tankbuch, as a sensor's cron job is: adds
// readings one transaction each and prints "saved ID" once each is stored,
// so that the test knows exactly what it was told was saved.
// Usage: tankbuch_writer FILE COUNT [--reopen] [--fill] [--slot N] [--file-limit BYTES]
//   --reopen      open and close the file for every reading, as one call a minute does
//   --fill        long notes, and stop at the first refusal (full disk)
//   --slot        the N-th of writers beside each other, each at times of its own
//   --file-limit  the largest file this process may write (RLIMIT_FSIZE)
// Prints "seen N" at the end: the readings of the default tank it sees.

#include "tankbuch/tankbuch.h"
#include "tankbuch/time_text.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace pegulon;

namespace {

std::unique_ptr<Tankbuch> OpenBook(const std::string& path)
{
  OpenOutcome opened = Tankbuch::Open(path);
  if (!opened.book)
    std::fprintf(stderr, "%s\n", opened.error.c_str());
  if (!opened.notice.empty())
    std::fprintf(stderr, "%s\n", opened.notice.c_str());
  return std::move(opened.book);
}

} // namespace

int main(int argc, char* argv[])
{
  if (argc < 3)
    return 2;
  const std::string path = argv[1];
  const long count = std::atol(argv[2]);
  bool reopen = false, fill = false;
  long slot = 0;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--reopen") == 0)
      reopen = true;
    else if (std::strcmp(argv[i], "--fill") == 0)
      fill = true;
    else if (std::strcmp(argv[i], "--slot") == 0 && i + 1 < argc)
      slot = std::atol(argv[++i]);
    else if (std::strcmp(argv[i], "--file-limit") == 0 && i + 1 < argc) {
      std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG instead
      const rlimit limit{.rlim_cur = std::strtoul(argv[++i], nullptr, 10), .rlim_max = RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
  }
  std::unique_ptr<Tankbuch> book = OpenBook(path);
  if (!book)
    return 1;
  const TankInput tank{.name = "Tank",
                       .shape = TankShape{.diameter = 2.0, .length = 6.25, .ends = FlatEnds},
                       .reserveLitres = std::nullopt,
                       .energyKwhPerLitre = std::nullopt,
                       .forecast = {}};
  Fetched<TankRecord> found = book->FindTank("");
  if (!found) {
    if (const Saved saved = book->SaveTank(tank); !saved.saved) {
      std::fprintf(stderr, "%s\n", saved.error.c_str());
      return 1;
    }
    found = book->FindTank("");
  }
  const std::int64_t tankId = found.value->id;
  const std::string note = fill ? std::string(400, 'n') : std::string();
  // An hour between slots, for writers that start some seconds apart.
  const std::int64_t start = NowUtc() - count - slot * (count + 3600);
  for (long i = 0; i < count; ++i) {
    if (reopen && i > 0 && !(book = OpenBook(path)))
      return 1;
    const ReadingInput reading{
        .timeUtc = start + i, .heightCm = 50.0 + static_cast<double>(i % 100), .fromTop = false, .note = note};
    const Saved saved = book->AddReading(tankId, reading, NowUtc());
    if (!saved.saved) {
      std::fprintf(stderr, "%s\n", saved.error.c_str());
      return fill ? 0 : 1;
    }
    std::printf("saved %lld\n", static_cast<long long>(saved.id));
    std::fflush(stdout);
  }
  const Fetched<TankLog> log = book->Load(tankId);
  if (!log) {
    std::fprintf(stderr, "%s\n", log.error.c_str());
    return 1;
  }
  std::printf("seen %zu\n", log.value->readings.size());
  return 0;
}
