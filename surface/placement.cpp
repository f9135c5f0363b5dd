// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace pegulon {

// Places widgets and windows, converting between twips and Qt's pixels where callers work in
// twips. For a window that opens, PlaceOpeningWindow gathers the screen, the owner and the
// smallest size, and OpeningGeometry computes the rectangle from these values alone, without
// touching a window.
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
  // The frame counts with its title bar, and move places the frame's corner too, so the whole
  // window is centred.
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

QRect OpeningGeometry(QSize wanted, QSize smallest, const std::optional<QRect>& before, const QRect& available,
                      const QRect& owner)
{
  QRect rect;
  if (before) {
    // A remembered size may fill the whole free area, while a first opening stops at nine tenths:
    // 1728 by 972 on 1920 by 1080.
    rect = QRect(before->topLeft(), before->size().boundedTo(available.size()));
  } else {
    const QSize most(available.width() * 9 / 10, available.height() * 9 / 10);
    rect = QRect(QPoint(), wanted.boundedTo(most));
    rect.moveCenter(owner.isValid() ? owner.center() : available.center());
  }
  // Comes after the upper limits, so the smallest size wins even on a screen too small for it.
  rect.setSize(rect.size().expandedTo(smallest));
  // Onto the free area: the left and top edges win where it is too large.
  rect.moveLeft(std::max(available.left(), std::min(rect.left(), available.right() - rect.width() + 1)));
  // QRect's bottom is top + height - 1, hence the + 1: height 600 in rows 0 to 1079 allows a top
  // of 480 at most.
  rect.moveTop(std::max(available.top(), std::min(rect.top(), available.bottom() - rect.height() + 1)));
  return rect;
}

void PlaceOpeningWindow(QWidget& window, QSize wanted, const std::optional<QRect>& before)
{
  const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
  const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  if (!screen)
    return window.resize(wanted);
  // A hidden owner gives an invalid rectangle, which centres the window on the free area instead.
  const QRect ownerArea = owner && owner->isVisible() ? owner->frameGeometry() : QRect();
  window.setGeometry(OpeningGeometry(wanted, window.minimumSizeHint(), before, screen->availableGeometry(), ownerArea));
}

} // namespace pegulon
