// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/twips_line.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pegulon {

// Draws a line in a widget just large enough to hold it. Changing an end or the width goes through
// Place, which derives the geometry from the twips; painting converts the same ends again and
// subtracts the widget's position, since they are given in the parent's coordinates. Both must
// therefore use the same conversion.
TwipsLine::TwipsLine(const QString& name, TwipsPoint start, TwipsPoint end, QWidget* parent)
    : QWidget(parent), start_(start), end_(end)
{
  setObjectName(name);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  Place();
}

void TwipsLine::SetStart(TwipsPoint start)
{
  start_ = start;
  Place();
}

void TwipsLine::SetEnd(TwipsPoint end)
{
  end_ = end;
  Place();
}

void TwipsLine::SetColour(const QColor& colour)
{
  colour_ = colour;
  update();
}

QColor TwipsLine::Colour() const { return colour_.value_or(palette().color(QPalette::WindowText)); }

void TwipsLine::SetLineWidth(int pixels)
{
  width_ = std::max(1, pixels);
  Place();
}

// The widget covers the line's bounding box with room for the pen.
void TwipsLine::Place()
{
  const QPointF a = ToPixels(start_);
  const QPointF b = ToPixels(end_);
  const int margin = width_ / 2 + 2;
  // Rounding goes outwards so that fractions stay inside: x from 10.4 to 20.2 at width 1 has
  // margin 2 and gives left 8 and right 23.
  const int left = static_cast<int>(std::floor(std::min(a.x(), b.x()))) - margin;
  const int top = static_cast<int>(std::floor(std::min(a.y(), b.y()))) - margin;
  const int right = static_cast<int>(std::ceil(std::max(a.x(), b.x()))) + margin;
  const int bottom = static_cast<int>(std::ceil(std::max(a.y(), b.y()))) + margin;
  setGeometry(left, top, right - left, bottom - top);
  // An end can move within a pixel and leave the box as it was; setGeometry alone would then
  // repaint nothing.
  update();
}

void TwipsLine::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  // Thin separators stay crisp on whole pixels; the thick needle is smoothed.
  painter.setRenderHint(QPainter::Antialiasing, width_ > 1);
  painter.setPen(QPen(Colour(), width_, Qt::SolidLine, Qt::RoundCap));
  const QPointF origin = pos();
  if (width_ > 1) {
    painter.drawLine(ToPixels(start_) - origin, ToPixels(end_) - origin);
  } else {
    const QPoint a = ToPixels(start_).toPoint() - pos();
    const QPoint b = ToPixels(end_).toPoint() - pos();
    painter.drawLine(a, b);
  }
}

} // namespace pegulon
