// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace pegulon::cli {

struct FileText {
  std::optional<std::string> text;
  std::string reason; // German, where it cannot be read
};

// The whole of a small file, "-" for standard input.
FileText ReadTextFile(const std::string& path);

} // namespace pegulon::cli
