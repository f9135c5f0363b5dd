// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QString>

namespace pegulon {

// Loads a compiled-in picture; on a high-density screen its "@2x" twin, when
// there is one, so that it is drawn sharp at the same size.
QPixmap LoadPicture(const QString& resource);

} // namespace pegulon
