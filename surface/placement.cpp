// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace pegulon {

void PlaceInTwips(QWidget& widget, TwipsRect rect) { widget.setGeometry(ToPixels(rect)); }

TwipsRect TwipsGeometryOf(const QWidget& widget)
{
  const QRect r = widget.geometry();
  return {PixelsToTwips(r.x()), PixelsToTwips(r.y()), PixelsToTwips(r.width()), PixelsToTwips(r.height())};
}

void SetClientSizeInTwips(QWidget& window, float width, float height, bool fixed)
{
  const QSize size = ToPixels(TwipsRect{0.0f, 0.0f, width, height}).size();
  if (fixed)
    window.setFixedSize(size);
  else
    window.resize(size);
}

void CentreOnScreen(QWidget& window)
{
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen)
    return;
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

} // namespace pegulon
