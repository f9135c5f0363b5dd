// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window needs a display. Without one Qt aborts, leaving a core file;
// instead the program says in one German sentence what is missing and how
// to compute without a window, and exits with status 1.

namespace pegulon {

// Call before the QApplication is made: ends the program at once where no
// display is named (neither DISPLAY nor WAYLAND_DISPLAY, for a platform
// that needs one), and turns Qt's fatal error for a display it cannot open
// into the same kind of sentence.
void ExitUnlessDisplayOpens();

} // namespace pegulon
