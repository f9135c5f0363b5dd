// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QtGlobal>

#include <array>

// The pictures are decoded once, when Pegulon is built, and compiled in as
// the pixels the screen takes: reading a GIF or a JPEG at run time would
// make Qt load and ask every image format plugin installed on the machine
// first. A baked picture is this header, then its rows top to bottom, four
// bytes a pixel, in the byte order of the machine it was built on.
namespace pegulon {

struct BakedPictureHeader {
  std::array<char, 4> magic;
  quint32 width;
  quint32 height;
  quint32 format; // QImage::Format_RGB32 or QImage::Format_ARGB32_Premultiplied
};

inline constexpr std::array<char, 4> BakedPictureMagic{'P', 'G', 'P', 'X'};

} // namespace pegulon
