// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the manual page at build time: the page's source with the option
// list from the option table in place of its placeholder line.
#include "cli/help_text.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char* argv[])
{
  if (argc != 3) {
    std::cerr << "usage: pegulon_manual SOURCE OUTPUT\n";
    return 2;
  }
  std::ifstream source(argv[1]);
  std::ostringstream page;
  bool placed = false;
  for (std::string line; std::getline(source, line);) {
    if (line == "@OPTIONEN@") {
      page << pegulon::cli::ManualOptions();
      placed = true;
    } else {
      page << line << '\n';
    }
  }
  if (!source.eof() || !placed) {
    std::cerr << "pegulon_manual: " << argv[1] << " unreadable or without the line @OPTIONEN@\n";
    return 1;
  }
  std::ofstream output(argv[2]);
  output << page.str();
  return output.flush() ? 0 : 1;
}
