// SPDX-License-Identifier: GPL-3.0-or-later
// One call of a sensor's cron job, reduced to the library: either add one
// reading to the Tankbuch (the default tank) or, as the baseline, compute one
// content and print it. Both are the same executable, so that the start-up
// costs the same.
// Usage: log_add_one FILE H [--ganz]   |   log_add_one --inhalt H
//   --ganz  check every page of the file first, as the window does

#include "calc/number_text.h"
#include "calc/tank_shape.h"
#include "tankbuch/book_commands.h"
#include "tankbuch/time_text.h"

#include <cstdio>
#include <cstring>

using namespace pegulon;

int main(int argc, char* argv[])
{
  if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "--ganz") == 0))
    return 2;
  const std::optional<double> h = NumberFromText(argv[2]);
  if (!h)
    return 2;
  if (std::strcmp(argv[1], "--inhalt") == 0) {
    const ContentResult content = TankContent(*h, TankShape{.diameter = 2.0, .length = 6.25, .ends = FlatEnds});
    std::printf("%s\n", NumberToText(content.litres).c_str());
    return content.kind == ContentKind::Partial ? 0 : 1;
  }
  OpenOutcome opened = Tankbuch::Open(argv[1], argc == 4 ? Tankbuch::Use::WholeLog : Tankbuch::Use::OneChange);
  if (!opened.book) {
    std::fprintf(stderr, "%s\n", opened.error.c_str());
    return 1;
  }
  const std::int64_t now = NowUtc();
  const BookReply reply = AddReadingCommand(
      *opened.book, "", ReadingInput{.timeUtc = now, .heightCm = *h, .fromTop = false, .note = {}}, now);
  std::fputs(reply.ok ? reply.text.c_str() : reply.error.c_str(), reply.ok ? stdout : stderr);
  return reply.ok ? 0 : 1;
}
