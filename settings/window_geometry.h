// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// Where a window of Pegulon stood and how large it was when it was last
// closed: the section "Fenster" of the input store, one key per window,
// "x,y,Breite,Höhe" of its inner area in the desktop's logical pixels.

namespace pegulon {

// Nothing where none is stored or the text is no such rectangle.
std::optional<QRect> StoredWindowGeometry(const QString& window);
// Quietly does nothing where the store cannot be written: a window's place
// is not worth a message.
void StoreWindowGeometry(const QString& window, const QRect& geometry);

// How a window shares its height among its parts (a splitter's sizes),
// under the window's key with a suffix; empty where none is stored.
QList<int> StoredSplit(const QString& key);
void StoreSplit(const QString& key, const QList<int>& sizes);

} // namespace pegulon
