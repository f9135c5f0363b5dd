// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart/number_style.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The values of the Tankbuch's tasks and the bridge as the command line
// gives them, read one after another: the first bad one is the one
// reported, in German, naming the option and quoting what was given.

namespace pegulon::cli {

enum class Sign { Any, NotNegative, Positive };

class ValueReader {
public:
  explicit ValueReader(chart::Separator separator) : separator_(separator) {}

  double Read(std::string_view name, std::string_view text, Sign sign);
  std::optional<double> ReadIfGiven(std::string_view name, const std::string& text, Sign sign);
  // --zeit: now where it is not given.
  std::int64_t Time(const std::string& text, std::int64_t now);

  const std::string& Error() const { return error_; }
  // What was made of a value that could be meant two ways.
  const std::string& Note() const { return note_; }

private:
  chart::Separator separator_;
  std::string error_;
  std::string note_;
};

} // namespace pegulon::cli
