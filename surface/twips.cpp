// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/twips.h"

#include <cmath>

namespace pegulon {

namespace {

// Converts between twips and pixels. Points keep their fractions; a rectangle's position and size
// are rounded separately, halves away from zero, so 22.5 twips become 2 pixels.
int RoundToPixel(float twips) { return static_cast<int>(std::lround(twips / TwipsPerPixel)); }

} // namespace

QPointF ToPixels(TwipsPoint point) { return {point.x / TwipsPerPixel, point.y / TwipsPerPixel}; }

QRect ToPixels(TwipsRect rect)
{
  return {RoundToPixel(rect.left), RoundToPixel(rect.top), RoundToPixel(rect.width), RoundToPixel(rect.height)};
}

float PixelsToTwips(int pixels) { return static_cast<float>(pixels) * TwipsPerPixel; }

} // namespace pegulon
