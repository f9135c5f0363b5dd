// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/window_program.h"

#include "files/safe_write.h"
#include "text/outside_text.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace pegulon::cli {

// Finds a helper program relative to this executable's own location, taken from /proc/self/exe,
// and replaces the process with it. The fallback path is returned unchecked, so a missing helper
// only shows when execv fails.
std::string HelperProgramPath(const char* name)
{
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0)
    return {};
  const std::string path(self, static_cast<std::size_t>(length));
  // The + 1 keeps the slash: /opt/bin/pegulon gives /opt/bin/.
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  const std::string beside = folder + name;
  if (::access(beside.c_str(), X_OK) == 0)
    return beside;
  return folder + "../libexec/pegulon/" + name;
}

std::string StartHelperProgram(const char* name, char* argv[])
{
  const std::string program = HelperProgramPath(name);
  if (program.empty())
    return "der eigene Programmpfad ist unbekannt";
  ::execv(program.c_str(), argv);
  // Saved at once, since building the message below may change errno.
  const int error = errno;
  std::string reason = QuotedText(program) + " lässt sich nicht starten: ";
  switch (error) {
  case ENOENT:
    return reason + "nicht gefunden";
  case EACCES:
    return reason + "keine Berechtigung";
  default:
    return reason + WriteFailureReason(error);
  }
}

} // namespace pegulon::cli
