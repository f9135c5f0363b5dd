// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/program_style.h"

#include "surface/deferred_icon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace pegulon {

namespace {

// The high-contrast palette's shades are its text colour.
bool ShadesAreText(const QStyleOption& option)
{
  // The option's palette is compared, not the application's, so a widget with a palette of its own
  // is judged by that one. The match must be exact: black Mid with black Text counts, a very dark
  // grey does not.
  return option.palette.color(QPalette::Mid) == option.palette.color(QPalette::Text);
}

// A one-pixel pen draws its right and bottom lines just past the rectangle it is given. An 80 by
// 24 control therefore passes 79 by 23, and the border stays within its own pixels.
void DrawBorder(const QStyleOption& option, QPainter& painter)
{
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(option.palette.color(QPalette::Mid), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(option.rect.adjusted(0, 0, -1, -1));
  painter.restore();
}

} // namespace

// The proxy takes ownership of the Fusion style and deletes it with itself.
ProgramStyle::ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
  // Fusion paints first and the border goes over its fainter one; in the other order Fusion would
  // cover it.
  QProxyStyle::drawPrimitive(element, option, painter, widget);
  if (option && painter && ShadesAreText(*option) &&
      (element == PE_FrameLineEdit || element == PE_PanelButtonCommand || element == PE_FrameTabWidget))
    DrawBorder(*option, *painter);
}

void ProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const
{
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  if (option && painter && ShadesAreText(*option) && (control == CC_ComboBox || control == CC_SpinBox))
    DrawBorder(*option, *painter);
}

QIcon ProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
  if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
    return QProxyStyle::standardIcon(icon, option, widget);
  // The widget may be gone by the time the arrow is drawn; the style
  // outlives every widget.
  const bool rightToLeft = widget ? widget->isRightToLeft() : QGuiApplication::isRightToLeft();
  // The lambda holds copies and a guarded pointer, not this style or the widget. Should the base
  // style be gone when the icon is wanted, the icon is empty.
  const QPointer<QStyle> base(baseStyle());
  return DeferredIcon([base, icon, rightToLeft] {
    if (!base)
      return QIcon();
    // A fresh option carries the direction noted earlier, since the caller's option is valid only
    // during its call.
    QStyleOption direction;
    direction.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    return base->standardIcon(icon, &direction);
  });
}

int ProgramStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const
{
  // A style hint is an int, so the colour travels as its ARGB bits: opaque black, 0xff000000,
  // comes out negative, with the bits unchanged. Without an option there is no palette to ask, and
  // Fusion answers.
  if (hint == SH_Table_GridLineColor && option) {
    const QColor shade = option->palette.color(QPalette::Mid);
    if (shade == option->palette.color(QPalette::Text))
      return static_cast<int>(shade.rgba());
  }
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace pegulon
