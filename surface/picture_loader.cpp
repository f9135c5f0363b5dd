// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/picture_loader.h"

#include <QFile>
#include <QGuiApplication>

namespace pegulon {

QPixmap LoadPicture(const QString& resource)
{
  if (qApp->devicePixelRatio() > 1.0) {
    const int dot = resource.lastIndexOf(u'.');
    const QString doubleSize = resource.left(dot) + QStringLiteral("@2x") + resource.mid(dot);
    if (QFile::exists(doubleSize)) {
      QPixmap picture(doubleSize);
      picture.setDevicePixelRatio(2.0);
      return picture;
    }
  }
  return QPixmap(resource);
}

} // namespace pegulon
