// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/home_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace pegulon {

// Takes the first absolute path, from HOME or else the real user's password entry; an empty or
// relative HOME counts as unset.
std::string HomeFolder()
{
  if (const char* fromEnvironment = std::getenv("HOME"); fromEnvironment != nullptr && fromEnvironment[0] == '/')
    return fromEnvironment;
  if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/')
    return user->pw_dir;
  return {};
}

} // namespace pegulon
