// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// The cells of every CSV Pegulon writes: semicolons between them, UTF-8.

namespace pegulon {

// A text cell: in double quotes where it holds a semicolon, a quote or a
// line break, and prefixed with ' where a spreadsheet would take it for a
// formula (it starts with =, +, -, @, a tab or a carriage return), or where
// it starts with ' itself, so that reading it back is exact. Numbers are
// written as they are and never pass through here.
std::string CsvTextCell(std::string_view text);

// A text cell's value as read back, its quotes already removed: without the
// ' that CsvTextCell put before it.
std::string_view CsvCellText(std::string_view cell);

} // namespace pegulon
