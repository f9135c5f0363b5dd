// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/batch.h"

#include "cli/line_reader.h"

#include "files/safe_write.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace pegulon::cli {

namespace {

// Output collects while input is at hand and goes out before the program
// waits for more: a sensor writing one line at a time gets each answer at
// once, a file of many lines costs few writes.
class LineWriter {
public:
  // Returns false only when a write has failed; a line that is merely kept counts as added. From
  // 65536 bytes on the buffer goes out even while input is still at hand, which limits its size.
  bool Add(std::string_view line)
  {
    buffer_.append(line);
    buffer_.push_back('\n');
    return buffer_.size() < 65536 || Flush();
  }

  bool Flush()
  {
    if (buffer_.empty())
      return true;
    const WriteOutcome outcome = WriteFileSafely("-", buffer_);
    // Cleared after a failure too, so a failed block is not tried again. error_ stays set, because
    // a later Flush on the empty buffer returns true.
    buffer_.clear();
    if (!outcome.written)
      error_ = outcome.reason;
    return outcome.written;
  }

  const std::string& Error() const { return error_; }

private:
  std::string buffer_;
  std::string error_;
};

// The blank-separated fields of a line: the first few, which is all a
// reading has, and how many there are.
struct LineFields {
  std::array<std::string_view, 4> first;
  std::size_t count = 0;
};

LineFields Fields(std::string_view line)
{
  LineFields fields;
  std::size_t start = 0;
  while ((start = line.find_first_not_of(" \t", start)) != std::string_view::npos) {
    const std::size_t end = line.find_first_of(" \t", start);
    if (fields.count < fields.first.size())
      fields.first[fields.count] =
          line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    ++fields.count;
    start = end;
  }
  return fields;
}

} // namespace

int AnswerLines(int input, const ReadingAnswerer& answerer, std::span<const std::string> tank)
{
  const std::size_t wanted = answerer.ValueCount() - tank.size();
  LineWriter out;
  bool allAnswered = true;
  std::size_t lineNumber = 0;
  // One reply for every line, so that its texts keep their room.
  Reply reply;
  const auto answer = [&](std::string_view line, bool tooLong) {
    ++lineNumber;
    LineFields fields = tooLong ? LineFields() : Fields(line);
    if (tooLong) {
      reply = answerer.Refused("die Zeile ist länger als " + std::to_string(LongestLine) + " Bytes");
    } else if (fields.count == wanted && wanted + tank.size() <= fields.first.size()) {
      std::copy(tank.begin(), tank.end(), fields.first.begin() + static_cast<std::ptrdiff_t>(wanted));
      answerer.Answer(std::span(fields.first).first(wanted + tank.size()), reply);
    } else {
      reply = answerer.Refused(fields.count == 0 ? std::string("die Zeile ist leer")
                               : wanted == 1     ? "erwartet einen Wert, gefunden " + std::to_string(fields.count)
                                                 : "erwartet " + std::to_string(wanted) + " Werte, gefunden " +
                                                   std::to_string(fields.count));
    }
    if (!reply.answered) {
      allAnswered = false;
      const std::string message = "pegulon: Zeile " + std::to_string(lineNumber) + ": " + reply.error + "\n";
      std::fwrite(message.data(), 1, message.size(), stderr);
    }
    return out.Add(reply.line);
  };

  // The answers so far go out before the program waits for more input.
  const int readError = ReadLines(input, answer, [&]() { return out.Flush(); });
  if (readError != 0) {
    const std::string message =
        "pegulon: die Standardeingabe lässt sich nicht lesen: " + WriteFailureReason(readError) + "\n";
    std::fwrite(message.data(), 1, message.size(), stderr);
    return 1;
  }
  if (out.Flush() && out.Error().empty())
    return allAnswered ? 0 : 1;
  std::fprintf(stderr, "pegulon: die Ausgabe lässt sich nicht schreiben: %s\n", out.Error().c_str());
  return 1;
}

} // namespace pegulon::cli
