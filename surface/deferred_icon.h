// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

#include <functional>

namespace pegulon {

// An icon that is made by `make` when it is first drawn or measured, and
// from then on is that icon.
QIcon DeferredIcon(std::function<QIcon()> make);

} // namespace pegulon
