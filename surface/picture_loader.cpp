// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/picture_loader.h"

#include "surface/baked_picture.h"

#include <QGuiApplication>
#include <QResource>

#include <cstring>

namespace pegulon {

namespace {

// Where the build puts the baked pictures among the compiled-in resources.
QString PicturePath(const QString& name) { return QStringLiteral(":/pixels/") + name; }

// Gives either a view straight into the resource or, when that is compressed or badly aligned, an
// image with pixels of its own. An unknown name gives a null image.
QImage ReadPicture(const QString& name)
{
  const QResource resource(PicturePath(name));
  if (!resource.isValid())
    return {};
  // Stored as they are, the pixels are shown from where the program holds
  // them; QImage wants them on four-byte boundaries.
  if (resource.compressionAlgorithm() == QResource::NoCompression &&
      reinterpret_cast<quintptr>(resource.data() + sizeof(BakedPictureHeader)) % 4 == 0)
    return ViewBakedPicture(QByteArrayView(resource.data(), resource.size()));
  const QByteArray bytes = resource.uncompressedData();
  // The copy is needed: the view points into bytes, which ends with this function.
  return ViewBakedPicture(bytes).copy();
}

} // namespace

QImage ViewBakedPicture(QByteArrayView bytes)
{
  BakedPictureHeader header;
  if (static_cast<std::size_t>(bytes.size()) < sizeof header)
    return {};
  // Copied out because the bytes may not be aligned for the header's integers.
  std::memcpy(&header, bytes.data(), sizeof header);
  const auto format = static_cast<QImage::Format>(header.format);
  // The side limit also keeps the size sum below small: 4 * 4096 * 4096 is 64 MiB.
  if (header.magic != BakedPictureMagic || header.width == 0 || header.height == 0 || header.width > 4096 ||
      header.height > 4096 || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied))
    return {};
  const qsizetype rowBytes = qsizetype{4} * header.width;
  // The length must fit exactly: 2 by 3 pixels need 16 + 8 * 3 = 40 bytes, so a cut or overlong
  // picture is refused.
  if (bytes.size() != static_cast<qsizetype>(sizeof header) + rowBytes * header.height)
    return {};
  return QImage(reinterpret_cast<const uchar*>(bytes.data()) + sizeof header, static_cast<int>(header.width),
                static_cast<int>(header.height), rowBytes, format);
}

QPixmap LoadPicture(const QString& name)
{
  if (qApp->devicePixelRatio() > 1.0) {
    const int dot = name.lastIndexOf(u'.');
    QImage doubleSize = ReadPicture(name.left(dot) + QStringLiteral("@2x") + name.mid(dot));
    if (!doubleSize.isNull()) {
      // Makes a twin 200 pixels wide count as 100, the plain picture's size.
      doubleSize.setDevicePixelRatio(2.0);
      return QPixmap::fromImage(std::move(doubleSize));
    }
  }
  return QPixmap::fromImage(ReadPicture(name));
}

QIcon LoadIcon(const QString& name)
{
  QIcon icon;
  const QPixmap picture = LoadPicture(name);
  if (!picture.isNull())
    icon.addPixmap(picture);
  return icon;
}

} // namespace pegulon
