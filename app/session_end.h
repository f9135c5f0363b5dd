// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace pegulon {

class Form1;

// The end of the desktop session must not lose the inputs. SIGTERM (sent
// at logout by systemd and most session managers, the only notice a Wayland
// session gives), SIGINT and SIGHUP close the main window as its close box
// does, so that its unload steps run and the program ends normally. A
// session manager's request to save, before it logs out, saves the inputs
// and leaves the program running, since the logout may yet be cancelled.
void CloseOnSessionEnd(Form1& window);

} // namespace pegulon
