// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/csv_cell.h"

namespace pegulon {

namespace {

bool NeedsPrefix(std::string_view text)
{
  return !text.empty() && std::string_view("=+-@\t\r'").find(text[0]) != std::string_view::npos;
}

} // namespace

std::string CsvTextCell(std::string_view text)
{
  // The prefix goes on before the quoting, so it ends up inside the quotes: =A;B becomes "'=A;B".
  std::string cell = NeedsPrefix(text) ? "'" : "";
  cell.append(text);
  if (cell.find_first_of(";\"\n\r") == std::string::npos)
    return cell;
  std::string quoted = "\"";
  for (const char c : cell) {
    if (c == '"')
      quoted.push_back('"');
    quoted.push_back(c);
  }
  return quoted + "\"";
}

std::string_view CsvCellText(std::string_view cell)
{
  // The apostrophe goes only where CsvTextCell would have put it: '=1 gives =1, while 'abc stays
  // as it is.
  if (cell.size() >= 2 && cell[0] == '\'' && NeedsPrefix(cell.substr(1)))
    cell.remove_prefix(1);
  return cell;
}

} // namespace pegulon
