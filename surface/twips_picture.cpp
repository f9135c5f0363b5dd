// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/twips_picture.h"

#include "surface/accessible_picture.h"
#include "surface/picture_loader.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace pegulon {

// Shows a pixmap at a position kept in twips and turns a left click or Space into Clicked. Place
// gives the widget the pixmap's natural size, so Width and Height are read back from the widget.
// Mouse and Space each have a flag that lasts from press to release: a release counts only if its
// press was seen here.
TwipsPicture::TwipsPicture(const QString& name, const QString& picture, TwipsPoint topLeft, QWidget* parent)
    : QWidget(parent), topLeft_(topLeft), picture_(LoadPicture(picture))
{
  setObjectName(name);
  setFocusPolicy(Qt::NoFocus);
  InstallAccessiblePictures();
  Place();
}

void TwipsPicture::SetAccessibleValue(const QString& text, double value)
{
  if (text == accessibleValueText_ && value == accessibleValue_)
    return;
  // Stored before anyone is told, so that a listener reading the value back gets the new one.
  accessibleValueText_ = text;
  accessibleValue_ = value;
  QAccessibleValueChangeEvent event(this, value);
  QAccessible::updateAccessibility(&event);
  emit AccessibleValueChanged(text);
}

void TwipsPicture::SetPicture(const QString& picture)
{
  picture_ = LoadPicture(picture);
  Place();
  // A new picture of the same size leaves the geometry unchanged, which would not cause a repaint.
  update();
}

float TwipsPicture::Width() const { return PixelsToTwips(size().width()); }
float TwipsPicture::Height() const { return PixelsToTwips(size().height()); }

void TwipsPicture::SetLeft(float left)
{
  topLeft_.x = left;
  Place();
}

void TwipsPicture::SetTop(float top)
{
  topLeft_.y = top;
  Place();
}

void TwipsPicture::Place()
{
  // Device-independent size: a pixmap 200 pixels wide with a ratio of 2 takes 100 here.
  const QSize natural = (picture_.deviceIndependentSize()).toSize();
  setGeometry(
      ToPixels(TwipsRect{topLeft_.x, topLeft_.y, PixelsToTwips(natural.width()), PixelsToTwips(natural.height())}));
}

void TwipsPicture::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
  if (hasFocus() && focusFrameShown_) {
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    // Pictures take the focus from the keyboard only: styles that wait
    // for keyboard navigation before drawing the frame may draw it now.
    frame.state |= QStyle::State_KeyboardFocusChange;
    frame.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
  }
}

void TwipsPicture::mousePressEvent(QMouseEvent* event)
{
  // Another button's press clears the flag, so pressing the right button while the left is held
  // cancels the click.
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void TwipsPicture::mouseReleaseEvent(QMouseEvent* event)
{
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (click)
    emit Clicked();
}

void TwipsPicture::keyPressEvent(QKeyEvent* event)
{
  if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier)
    return QWidget::keyPressEvent(event);
  // Repeats are swallowed but do not arm the press: a Space already held when the focus arrives
  // does nothing on release.
  if (!event->isAutoRepeat())
    spaceDown_ = true;
  event->accept();
}

void TwipsPicture::keyReleaseEvent(QKeyEvent* event)
{
  // Modifiers are not checked here, so a Shift pressed after Space does not lose the release.
  if (event->key() != Qt::Key_Space || event->isAutoRepeat())
    return QWidget::keyReleaseEvent(event);
  const bool press = spaceDown_;
  spaceDown_ = false;
  event->accept();
  if (press)
    emit Clicked();
}

void TwipsPicture::focusOutEvent(QFocusEvent* event)
{
  // The release will go to another widget; a flag left set could turn a later release into a
  // click.
  spaceDown_ = false;
  QWidget::focusOutEvent(event);
}

} // namespace pegulon
