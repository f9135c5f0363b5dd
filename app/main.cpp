// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/display_check.h"
#include "app/font_config_loader.h"
#include "app/main_window.h"
#include "app/session_end.h"
#include "chart/chart_pdf.h"
#include "cli/command_line.h"
#include "files/home_folder.h"
#include "settings/input_settings.h"
#include "surface/program_look.h"

#include <QAccessible>
#include <QApplication>

#include <cstdlib>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ForkKeepsAllocator = false;
#else
constexpr bool ForkKeepsAllocator = true; // glibc's malloc is made sound in the child
#endif

} // namespace

int main(int argc, char* argv[])
{
  // Before any application object: the command line needs no display. It
  // comes here for the PDF, or when started here directly; the Tankbuch is
  // the command pegulon's, so that this program does not load SQLite.
  if (!pegulon::WantsWindow(argc, argv))
    return pegulon::RunCommandLine(argc, argv, pegulon::chart::WriteChartPdf, nullptr);
  pegulon::ExitUnlessDisplayOpens();
  // Qt would take a missing HOME for the root folder ("//.config"); the
  // command line finds the user's home in the password database.
  if (const std::string home = pegulon::HomeFolder(); !home.empty())
    setenv("HOME", home.c_str(), 1);
  QApplication application(argc, argv);
  // Without a session bus, D-Bus forks to launch one while Qt connects to
  // the accessibility bus. AddressSanitizer's allocator is not kept sound
  // across fork: a child forked while the font thread allocates may find
  // it locked and hang. There the connection is made before the thread.
  if (!ForkKeepsAllocator)
    QAccessible::isActive();
  pegulon::LoadedInputs stored;
  {
    const pegulon::FontConfigLoader fonts;
    // Meanwhile what needs no font: the connection to the accessibility
    // bus, which Qt makes the first time it is asked and waits on the
    // session bus for, the style and the stored inputs.
    QAccessible::isActive();
    // Whatever style QT_STYLE_OVERRIDE, -style or the desktop chose.
    pegulon::UseProgramLook();
    QApplication::setApplicationName(QString::fromLatin1(pegulon::ApplicationTitle));
    QApplication::setDesktopFileName(QStringLiteral("de.pegulon.Pegulon"));
    stored = pegulon::LoadStoredInputs();
  }
  pegulon::Form1 window(stored);
  pegulon::CloseOnSessionEnd(window);
  window.show();
  return application.exec();
}
