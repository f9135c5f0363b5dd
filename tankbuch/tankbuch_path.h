// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Where the Tankbuch lives when the user names no file of their own.

namespace pegulon {

// $XDG_DATA_HOME/pegulon/tankbuch.sqlite, else ~/.local/share/pegulon/;
// empty when there is no home folder to put it in.
std::string DefaultTankbuchPath();

// Creates the folders above file that are missing, each readable by its owner
// only. An empty text when the folder is there, else why not, in German.
std::string MakeFolderFor(const std::string& file);

} // namespace pegulon
