// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/batch.h"

#include "files/safe_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace pegulon::cli {

namespace {

// Longer than any reading of three numbers can sensibly be; a line beyond
// it is refused without being kept.
constexpr std::size_t LongestLine = 4096;

// Output collects while input is at hand and goes out before the program
// waits for more: a sensor writing one line at a time gets each answer at
// once, a file of many lines costs few writes.
class LineWriter {
public:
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

std::vector<std::string_view> Fields(std::string_view line)
{
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while ((start = line.find_first_not_of(" \t", start)) != std::string_view::npos) {
    const std::size_t end = line.find_first_of(" \t", start);
    fields.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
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
  const auto answer = [&](std::string_view line, bool tooLong) {
    ++lineNumber;
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    tooLong = tooLong || line.size() > LongestLine;
    std::vector<std::string_view> fields = tooLong ? std::vector<std::string_view>() : Fields(line);
    Reply reply;
    if (tooLong) {
      reply = answerer.Refused("die Zeile ist länger als " + std::to_string(LongestLine) + " Bytes");
    } else if (fields.size() == wanted) {
      fields.insert(fields.end(), tank.begin(), tank.end());
      reply = answerer.Answer(fields);
    } else {
      reply = answerer.Refused(fields.empty() ? std::string("die Zeile ist leer")
                               : wanted == 1  ? "erwartet einen Wert, gefunden " + std::to_string(fields.size())
                                              : "erwartet " + std::to_string(wanted) + " Werte, gefunden " +
                                                   std::to_string(fields.size()));
    }
    if (!reply.answered) {
      allAnswered = false;
      const std::string message = "pegulon: Zeile " + std::to_string(lineNumber) + ": " + reply.error + "\n";
      std::fwrite(message.data(), 1, message.size(), stderr);
    }
    return out.Add(reply.line);
  };

  std::vector<char> chunk(65536);
  // A line begun in an earlier chunk, never more than LongestLine bytes:
  // the rest of a longer line is read and dropped, not kept.
  std::string pending;
  bool tooLong = false;
  const auto keep = [&](std::string_view piece) {
    if (tooLong)
      return;
    if (pending.size() + piece.size() > LongestLine + 1) { // + 1 for a CR before the line break
      tooLong = true;
      pending.clear();
      pending.shrink_to_fit();
    } else {
      pending.append(piece);
    }
  };
  for (;;) {
    if (!out.Flush())
      break;
    const ssize_t n = ::read(input, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      const std::string message =
          "pegulon: die Standardeingabe lässt sich nicht lesen: " + WriteFailureReason(errno) + "\n";
      std::fwrite(message.data(), 1, message.size(), stderr);
      return 1;
    }
    if (n == 0) {
      if ((!pending.empty() || tooLong) && !answer(pending, tooLong))
        break;
      if (!out.Flush())
        break;
      return allAnswered ? 0 : 1;
    }
    std::string_view data(chunk.data(), static_cast<std::size_t>(n));
    for (std::size_t newline; (newline = data.find('\n')) != std::string_view::npos;) {
      bool written = true;
      if (pending.empty() && !tooLong && newline <= LongestLine + 1) {
        written = answer(data.substr(0, newline), false);
      } else {
        keep(data.substr(0, newline));
        written = answer(pending, tooLong);
        pending.clear();
        tooLong = false;
      }
      if (!written) {
        data = {};
        break;
      }
      data.remove_prefix(newline + 1);
    }
    if (!out.Error().empty())
      break;
    keep(data);
  }
  std::fprintf(stderr, "pegulon: die Ausgabe lässt sich nicht schreiben: %s\n", out.Error().c_str());
  return 1;
}

} // namespace pegulon::cli
