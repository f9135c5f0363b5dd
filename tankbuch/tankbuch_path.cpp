// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/tankbuch_path.h"

#include "files/home_folder.h"
#include "text/outside_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace pegulon {

// Works out where the database goes when no file is named and makes the folders a database file
// needs. The two functions share nothing: one only builds a text from the environment, the other
// changes the disk. An empty text means failure from the first but success from the second.
std::string DefaultTankbuchPath()
{
  // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/')
    return std::string(data) + "/pegulon/tankbuch.sqlite";
  const std::string home = HomeFolder();
  if (home.empty())
    return {};
  return home + "/.local/share/pegulon/tankbuch.sqlite";
}

std::string MakeFolderFor(const std::string& file)
{
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  // A bare file name has no folder part, so there is nothing to create.
  if (folder.empty())
    return {};
  std::filesystem::path partial;
  // Grows the path one part at a time, since mkdir makes a single level; a level that is already
  // there gives EEXIST and is passed over.
  for (const std::filesystem::path& part : folder) {
    partial /= part;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      if (errno == EACCES || errno == EPERM)
        return "Der Ordner " + QuotedText(partial.string()) + " kann nicht angelegt werden: keine Berechtigung.";
      if (errno == EROFS)
        return "Der Ordner " + QuotedText(partial.string()) + " kann nicht angelegt werden: nur lesbares Dateisystem.";
      if (errno == ENOSPC)
        return "Der Ordner " + QuotedText(partial.string()) +
               " kann nicht angelegt werden: kein Platz mehr auf dem Gerät.";
      return "Der Ordner " + QuotedText(partial.string()) + " kann nicht angelegt werden.";
    }
  }
  // EEXIST also comes back when a plain file has the name, so the last level is checked here. stat
  // follows links, so a link to a folder counts as one.
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
    return QuotedText(folder.string()) + " ist kein Ordner.";
  return {};
}

} // namespace pegulon
