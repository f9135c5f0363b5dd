// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QRect>

// Positions and sizes of everything on a window are kept in twips, single
// precision, as the layout gives them; only painting and placing widgets
// turns them into pixels. 1440 twips are an inch, 15 a pixel at 96 dpi.

namespace pegulon {

inline constexpr float TwipsPerPixel = 15.0f;

struct TwipsPoint {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const TwipsPoint&, const TwipsPoint&) = default;
};

struct TwipsRect {
  float left = 0.0f;
  float top = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

QPointF ToPixels(TwipsPoint point);
QRect ToPixels(TwipsRect rect);
float PixelsToTwips(int pixels);

} // namespace pegulon
