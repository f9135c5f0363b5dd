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
  // The connection to the accessibility bus, which Qt makes the first time
  // it is asked and waits on the session bus for. Made before the font
  // thread starts: without a session bus, D-Bus forks to launch one, and a
  // child forked while another thread allocates can inherit a locked
  // allocator (AddressSanitizer's does not guard against that) and hang.
  QAccessible::isActive();
  pegulon::LoadedInputs stored;
  {
    // Meanwhile what needs no font: the style and the stored inputs.
    const pegulon::FontConfigLoader fonts;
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
