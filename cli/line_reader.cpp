// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/line_reader.h"

#include <cerrno>
#include <string>
#include <unistd.h>
#include <vector>

namespace pegulon::cli {

// Reads a file descriptor in chunks of 64 KiB, cuts them into lines and hands each line to a
// callback. A line that lies whole in one chunk is passed on directly from there; one that crosses
// a chunk boundary is collected in pending by keep. Both ways end in deliver, which removes the
// carriage return and applies the length limit. The view given to the callback points into the
// chunk or into pending, so it is valid only during that call and must be copied to be kept.
int ReadLines(int input, const std::function<bool(std::string_view line, bool tooLong)>& each,
              const std::function<bool()>& beforeWait)
{
  const auto deliver = [&](std::string_view line, bool tooLong) {
    // The carriage return goes before the length is measured: 4096 bytes and a carriage return are
    // still a line, 4097 other bytes are not.
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    // A line taken straight from the chunk has not passed through keep, so its length is checked
    // here. The help of --liter names the limit of 4096 bytes in words and has to change with
    // LongestLine.
    tooLong = tooLong || line.size() > LongestLine;
    return each(tooLong ? std::string_view() : line, tooLong);
  };
  std::vector<char> chunk(65536);
  // A line begun in an earlier chunk, never more than LongestLine bytes and
  // its carriage return: the rest of a longer line is read and dropped.
  std::string pending;
  // Set once the current line has outgrown the limit, and kept until its line break, so that the
  // rest of it is not mistaken for a new line.
  bool tooLong = false;
  const auto keep = [&](std::string_view piece) {
    if (tooLong)
      return;
    // The extra byte leaves room for a carriage return whose newline comes only with the next
    // chunk. 4097 bytes without one pass here and are refused by deliver; from 4098 on the line is
    // dropped at once.
    if (pending.size() + piece.size() > LongestLine + 1) {
      tooLong = true;
      pending.clear();
      pending.shrink_to_fit();
    } else {
      pending.append(piece);
    }
  };
  for (;;) {
    if (beforeWait && !beforeWait())
      return 0;
    const ssize_t n = ::read(input, chunk.data(), chunk.size());
    // A signal interrupted the read before any data came. The loop starts again at beforeWait,
    // which thus gets a chance to stop the reading.
    if (n < 0 && errno == EINTR)
      continue;
    // A line begun before the failure is not delivered.
    if (n < 0)
      return errno;
    if (n == 0) {
      // Delivers a last line without a line break. tooLong has to be asked as well, because keep
      // empties pending when it drops a line. Input that ends with a newline adds no empty line
      // here.
      if (!pending.empty() || tooLong)
        deliver(pending, tooLong);
      return 0;
    }
    std::string_view data(chunk.data(), static_cast<std::size_t>(n));
    for (std::size_t newline; (newline = data.find('\n')) != std::string_view::npos;) {
      bool going = true;
      // Nothing is left over from an earlier chunk, so the line needs no copy.
      if (pending.empty() && !tooLong) {
        going = deliver(data.substr(0, newline), false);
      } else {
        // Completes a line begun earlier: with "80 2" in pending and " 6,25" before the newline,
        // "80 2 6,25" is delivered. Both pending and tooLong must then be reset, or the next line
        // would inherit them.
        keep(data.substr(0, newline));
        going = deliver(pending, tooLong);
        pending.clear();
        tooLong = false;
      }
      // Lines already read into the chunk but not yet delivered are lost when the callback stops
      // the reading.
      if (!going)
        return 0;
      data.remove_prefix(newline + 1);
    }
    // What remains has no newline and is the start of the next line. If the chunk ended with a
    // newline it is empty and pending stays empty.
    keep(data);
  }
}

} // namespace pegulon::cli
