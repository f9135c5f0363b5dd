// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/program_style.h"

#include "surface/deferred_icon.h"

#include <QGuiApplication>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace pegulon {

// Wraps Fusion and answers two questions itself: the toolbar extension arrows become an icon that
// asks the base style only when needed, and the table grid colour follows the palette where Mid
// equals Text. Other icons and hints go to the base style unchanged.
ProgramStyle::ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QIcon ProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
  if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
    return QProxyStyle::standardIcon(icon, option, widget);
  // The widget may be gone by the time the arrow is drawn; the style
  // outlives every widget.
  const bool rightToLeft = widget ? widget->isRightToLeft() : QGuiApplication::isRightToLeft();
  // The base style is held by a guarded pointer and the direction as a plain value, so the lambda
  // needs neither this object nor the widget later.
  const QPointer<QStyle> base(baseStyle());
  return DeferredIcon([base, icon, rightToLeft] {
    if (!base)
      return QIcon();
    QStyleOption direction;
    direction.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    return base->standardIcon(icon, &direction);
  });
}

int ProgramStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const
{
  if (hint == SH_Table_GridLineColor && option) {
    const QColor shade = option->palette.color(QPalette::Mid);
    // The hint travels as an int with the bits of the colour: opaque black, 0xff000000, goes out
    // as -16777216.
    if (shade == option->palette.color(QPalette::Text))
      return static_cast<int>(shade.rgba());
  }
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace pegulon
