// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to what reads outside input on the command line:
// the batch reader (lines from a sensor on standard input), the time of an
// entry, the quoting of input in messages, and a file of degree days. The first byte chooses the
// reader and its options; the rest is the input.

#include "cli/arguments.h"
#include "cli/batch.h"
#include "cli/readings.h"
#include "tankbuch/degree_days.h"
#include "tankbuch/time_text.h"
#include "text/outside_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what, std::string_view input)
{
  std::fprintf(stderr, "check failed: %s\n  input of %zu bytes\n", what, input.size());
  std::abort();
}

int FileOf(std::string_view bytes)
{
  const int fd = memfd_create("fuzz", 0);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      lseek(fd, 0, SEEK_SET) != 0)
    std::abort();
  return fd;
}

std::string Contents(int fd)
{
  std::string text;
  char buffer[65536];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// Every line read is answered with one line, in its place, whatever it holds.
void Batch(std::uint8_t options, std::string_view input)
{
  std::vector<std::string> arguments;
  if (options & 1)
    arguments.emplace_back("--json");
  if (options & 2)
    arguments.emplace_back("--punkt");
  if (options & 4)
    arguments.insert(arguments.end(), {"--von-oben", "--versatz", "3"});
  if (options & 8)
    arguments.emplace_back("--begrenzen");
  arguments.insert(arguments.end(), {options & 16 ? "--hoehe" : "--liter", "-"});
  const auto parsed = pegulon::cli::ParseArguments(arguments);
  const auto* request = std::get_if<pegulon::cli::Request>(&parsed);
  if (!request)
    return; // options that do not go together, such as --von-oben with --hoehe
  const pegulon::cli::ReadingAnswerer answerer(*request, nullptr);

  const int in = FileOf(input);
  const int out = FileOf({});
  const int savedOut = dup(STDOUT_FILENO);
  dup2(out, STDOUT_FILENO);
  const int status = pegulon::cli::AnswerLines(in, answerer);
  dup2(savedOut, STDOUT_FILENO);
  close(savedOut);
  const std::string answers = Contents(out);
  close(in);
  close(out);

  if (status != 0 && status != 1)
    Fail("batch exit status neither 0 nor 1", input);
  std::size_t lines = 0;
  for (const char c : input)
    lines += c == '\n' ? 1 : 0;
  if (!input.empty() && input.back() != '\n')
    ++lines;
  std::size_t answered = 0;
  for (const char c : answers)
    answered += c == '\n' ? 1 : 0;
  if (answered != lines)
    Fail("not one answer line for each line read", input);
  if (!pegulon::IsUtf8(answers))
    Fail("an answer is no UTF-8", input);
}

// A time read is one the program writes back to the same instant; a refusal
// of a local time names why; no text makes the reader crash.
void Time(std::string_view input)
{
  const pegulon::EntryTime read = pegulon::ReadEntryTime(input);
  if (read.time && !read.error.empty())
    Fail("a time both read and refused", input);
  if (!read.time && !read.note.empty())
    Fail("a note on a time not read", input);
  if (!pegulon::IsUtf8(read.error) || !pegulon::IsUtf8(read.note))
    Fail("a message on a time is no UTF-8", input);
  // Up to the last second of year 9999, which has four digits to write.
  if (read.time && *read.time >= 0 && *read.time < 253402300800 &&
      pegulon::ReadEntryTime(pegulon::LocalIsoText(*read.time)).time != read.time)
    Fail("a time written does not read back", input);
}

// Quoted input holds no byte a terminal acts on and is valid UTF-8.
void Quote(std::string_view input)
{
  const std::string quoted = pegulon::QuotedText(input);
  if (!pegulon::IsUtf8(quoted))
    Fail("quoted text is no UTF-8", input);
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    const auto byte = static_cast<unsigned char>(quoted[i]);
    if (byte < 0x20 || byte == 0x7F ||
        (byte == 0xC2 && i + 1 < quoted.size() && static_cast<unsigned char>(quoted[i + 1]) < 0xA0))
      Fail("a control character is quoted as it is", input);
  }
}

// A degree-day file is read whole or refused with a line and a reason in
// UTF-8; every value read passes the check the store makes again.
void DegreeDays(std::string_view input)
{
  const pegulon::DegreeDaysFile file = pegulon::ReadDegreeDays(input);
  if (!file.days.empty() && (file.wrongLine != 0 || !file.reason.empty()))
    Fail("degree days both read and refused", input);
  if (file.days.empty() && file.reason.empty())
    Fail("degree days refused without a reason", input);
  if (!pegulon::IsUtf8(file.reason))
    Fail("a message on degree days is no UTF-8", input);
  for (const pegulon::DegreeDays& days : file.days)
    if (!pegulon::CheckDegreeDays(days).empty())
      Fail("degree days read that the store refuses", input);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  // The zone with a change to summer time and back, as most users have.
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 8) {
  case 7:
    DegreeDays(input);
    break;
  case 2:
  case 6:
    Time(input);
    break;
  case 3:
    Quote(input);
    break;
  default:
    Batch(static_cast<std::uint8_t>(data[0] >> 2), input);
    break;
  }
  return 0;
}
