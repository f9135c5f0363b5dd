// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart/maker_chart.h"

#include <optional>
#include <string>

namespace pegulon::cli {

struct FileText {
  std::optional<std::string> text;
  std::string reason; // German, where it cannot be read
};

// The whole of a small file, "-" for standard input.
FileText ReadTextFile(const std::string& path);

// The maker's chart of --tabelle, read and checked; nothing and a German
// message naming the file where it cannot be read or is no chart.
std::optional<chart::MakerChart> LoadMakerChart(const std::string& file, std::string& error);

} // namespace pegulon::cli
