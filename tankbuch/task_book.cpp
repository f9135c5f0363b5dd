// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/task_book.h"

#include "tankbuch/tankbuch_path.h"
#include "text/outside_text.h"

#include <sys/stat.h>

#include <filesystem>

namespace pegulon {

namespace {

// Decides which file a task's Tankbuch is and whether it may be opened at all, then leaves the
// opening to Tankbuch::Open. The checks run before that call, so a refusal by one of them returns
// a null book with a German error and touches no file.
OpenOutcome NotOpened(std::string error)
{
  return OpenOutcome{.book = nullptr, .error = std::move(error), .notice = {}, .setAsidePath = {}, .unfit = false};
}

// stat follows symbolic links, so a link to a folder counts as one; a failing stat counts as no
// folder.
bool IsFolder(const std::filesystem::path& folder)
{
  struct stat status {};
  return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

OpenOutcome OpenTaskBook(const std::string& namedFile, BookAccess access, Tankbuch::Use use)
{
  const bool named = !namedFile.empty();
  const std::string path = named ? namedFile : DefaultTankbuchPath();
  if (path.empty())
    return NotOpened(
        "kein Ort für das Tankbuch: weder XDG_DATA_HOME noch HOME ist gesetzt; mit --buch-datei lässt sich "
        "eine Datei angeben");
  if (named) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare name such as "tank.db" has an empty parent path and means the current folder, so it
    // skips the check.
    if (!folder.empty() && !IsFolder(folder))
      return NotOpened("--buch-datei " + QuotedText(path) + ": den Ordner " + QuotedText(folder.string()) +
                       " gibt es nicht; er wird nicht angelegt");
  }
  struct stat status {};
  // Reading a log that is not there yet makes no empty file.
  if (access == BookAccess::Reads && lstat(path.c_str(), &status) != 0)
    return NotOpened("das Tankbuch " + QuotedText(path) + " gibt es noch nicht; --buch-tank legt einen Tank an");
  // Setting aside needs both the default place and a writing task.
  const bool setAside = !named && access == BookAccess::Writes;
  OpenOutcome opened = Tankbuch::Open(path, use, setAside ? Tankbuch::Unfit::SetAside : Tankbuch::Unfit::Refuse);
  if (opened.unfit && !named)
    opened.error += " Eine Eintragung legt sie beiseite und beginnt ein neues Tankbuch.";
  return opened;
}

} // namespace pegulon
