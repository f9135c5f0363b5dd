// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace pegulon {

// A compiled-in picture by the name of its file in assets/ ("dial.jpg"); on
// a high-density screen its "@2x" twin, when there is one, so that it is
// drawn sharp at the same size. A missing picture is a null pixmap.
QPixmap LoadPicture(const QString& name);

// The same picture as a window's icon.
QIcon LoadIcon(const QString& name);

// The pixels of a baked picture (see baked_picture.h) where they lie in
// `bytes`, which must outlive the image and every copy of it; a null image
// when the bytes are not one.
QImage ViewBakedPicture(QByteArrayView bytes);

} // namespace pegulon
