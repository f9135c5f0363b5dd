// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/number_style.h"

#include <string>
#include <variant>
#include <vector>

// What the command line asks for, checked for its form only: the values
// stay texts until the task reads them, so that a value that is no number
// is an input error, not a wrong command line.

namespace pegulon::cli {

enum class Task { Help, Version, Content, Chart, Height };
enum class ChartFormat { Text, Csv, Pdf };

struct Request {
  Task task = Task::Help;
  std::vector<std::string> values; // H D L, D L or LITER D L, as typed
  std::string step;                // --schritt, empty for the default
  ChartFormat format = ChartFormat::Text;
  std::string pdfFile;
  Separator separator = Separator::Comma;
};

struct UsageError {
  std::string message; // German, without the program name
};

std::variant<Request, UsageError> ParseArguments(const std::vector<std::string>& arguments);

} // namespace pegulon::cli
