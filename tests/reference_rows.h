// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

// Reading the reference tables that tests/reference/ made with mpmath: tab-
// separated rows, '#' lines and empty ones skipped, numbers in the shortest
// text that reads back as the double meant.

namespace pegulon::test {

inline double ParseDouble(const std::string& text)
{
  double value = std::numeric_limits<double>::quiet_NaN();
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

inline bool Near(double actual, double expected, double relative)
{
  if (expected == 0.0)
    return actual == 0.0;
  return std::fabs(actual - expected) <= std::fabs(expected) * relative;
}

// Nothing where the file cannot be read.
inline std::vector<std::vector<std::string>> ReferenceRows(const char* path)
{
  std::vector<std::vector<std::string>> rows;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<std::string>& fields = rows.emplace_back();
    for (std::size_t start = 0;;) {
      const std::size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos)
        break;
      start = tab + 1;
    }
  }
  return rows;
}

} // namespace pegulon::test
