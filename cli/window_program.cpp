// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/window_program.h"

#include "files/safe_write.h"
#include "text/outside_text.h"

#include <cerrno>
#include <climits>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Locates a helper program from the running executable's own path, then either becomes it or runs
// it as a child. Both ways go through HelperProgramPath, whose empty result means that path could
// not be read. The child gets this process's environment.
extern char** environ;

namespace pegulon::cli {

std::string HelperProgramPath(const char* name)
{
  char self[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0)
    return {};
  const std::string path(self, static_cast<std::size_t>(length));
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  const std::string beside = folder + name;
  if (::access(beside.c_str(), X_OK) == 0)
    return beside;
  // Not checked here: a missing program shows up as ENOENT when it is started.
  return folder + "../libexec/pegulon/" + name;
}

std::string StartHelperProgram(const char* name, char* argv[])
{
  const std::string program = HelperProgramPath(name);
  if (program.empty())
    return "der eigene Programmpfad ist unbekannt";
  ::execv(program.c_str(), argv);
  // Saved first, because building the text below may change errno.
  const int error = errno;
  std::string reason = QuotedText(program) + " lässt sich nicht starten: ";
  switch (error) {
  // WriteFailureReason would report a missing folder for ENOENT, so the missing program gets its
  // own words.
  case ENOENT:
    return reason + "nicht gefunden";
  case EACCES:
    return reason + "keine Berechtigung";
  default:
    return reason + WriteFailureReason(error);
  }
}

int RunHelperProgram(const char* name, const std::vector<std::string>& arguments, std::string& reason)
{
  const std::string program = HelperProgramPath(name);
  if (program.empty()) {
    reason = "der eigene Programmpfad ist unbekannt";
    return -1;
  }
  std::vector<std::string> texts{program};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  // Taken only once texts is complete, since growing it could move the strings and leave these
  // pointers dangling.
  std::vector<char*> argv;
  for (std::string& text : texts)
    argv.push_back(text.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawn returns its error number instead of setting errno.
  if (const int error = ::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ); error != 0) {
    reason = QuotedText(program) + " lässt sich nicht starten: " +
             (error == ENOENT ? std::string("nicht gefunden") : WriteFailureReason(error));
    return -1;
  }
  int status = 0;
  // A signal can interrupt the wait, which then starts again.
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) {
      reason = QuotedText(program) + ": " + WriteFailureReason(errno);
      return -1;
    }
  // A child killed by a signal has no exit status; -1 stays distinct from the statuses 0 to 255.
  if (!WIFEXITED(status)) {
    reason = QuotedText(program) + " endete nicht regulär";
    return -1;
  }
  return WEXITSTATUS(status);
}

} // namespace pegulon::cli
