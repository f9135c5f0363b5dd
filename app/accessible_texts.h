// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace pegulon {

// German names and descriptions of the main window's controls for screen
// readers, and the roles of its pictures.
void DescribeMainWindow(QWidget& form1);

} // namespace pegulon
