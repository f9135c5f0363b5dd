// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace pegulon {

// The program's only dialog: modal, titled with the application's name, an
// OK button and no icon. The event loop keeps running while it is open.
void ShowMessage(QWidget* parent, const QString& text);

} // namespace pegulon
