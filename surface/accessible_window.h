// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace pegulon {

// The program's windows are plain widgets, which screen readers would meet
// as fillers; installed once, they present themselves as frames. Their
// children are what a screen reader steps through, less the parts drawn
// for the look alone.
void InstallAccessibleWindows();

// Leaves a part (a separator line, the needle, a dot) out of the accessible
// tree: it means nothing on its own, and what it shows is told elsewhere.
void MarkDecorative(QWidget& part);

// A plain widget that holds a window's controls in place: a group whose
// children, less the decorative ones, a screen reader steps through.
void MarkGroup(QWidget& holder);

} // namespace pegulon
