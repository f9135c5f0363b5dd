// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: decodes one picture and writes it as a baked picture, the
// pixels Pegulon compiles in (see surface/baked_picture.h).
//
//   bake_picture IN.gif|IN.jpg OUT

#include "surface/baked_picture.h"

#include <QFile>
#include <QImage>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char* argv[])
{
  if (argc != 3) {
    std::fprintf(stderr, "usage: bake_picture PICTURE OUT\n");
    return 2;
  }
  const QString in = QFile::decodeName(argv[1]);
  QImage picture(in);
  if (picture.isNull()) {
    std::fprintf(stderr, "bake_picture: %s is no picture this Qt reads\n", argv[1]);
    return 1;
  }
  // The formats a raster pixmap keeps as they are: nothing is converted
  // when the program shows them.
  picture =
      picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  const pegulon::BakedPictureHeader header{.magic = pegulon::BakedPictureMagic,
                                           .width = static_cast<quint32>(picture.width()),
                                           .height = static_cast<quint32>(picture.height()),
                                           .format = static_cast<quint32>(picture.format())};
  QSaveFile out(QFile::decodeName(argv[2]));
  bool written = out.open(QIODevice::WriteOnly) &&
                 out.write(reinterpret_cast<const char*>(&header), sizeof header) == sizeof header;
  const qint64 rowBytes = qint64{4} * picture.width();
  for (int y = 0; written && y < picture.height(); ++y)
    written = out.write(reinterpret_cast<const char*>(picture.constScanLine(y)), rowBytes) == rowBytes;
  if (!written || !out.commit()) {
    std::fprintf(stderr, "bake_picture: cannot write %s: %s\n", argv[2], qPrintable(out.errorString()));
    return 1;
  }
  return 0;
}
