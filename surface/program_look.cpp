// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/program_look.h"

#include "surface/light_palette.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

namespace pegulon {

void UseProgramLook()
{
  // Set after the application object has read the environment and its
  // arguments, so that neither can put another style in place.
  if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setPalette(LightPalette());
}

QFont LayoutFont(const QString& family, QFont::StyleHint hint, qreal points)
{
  QFont font(family);
  font.setStyleHint(hint);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  font.setPointSizeF(dpi > 0.0 ? points * 96.0 / dpi : points);
  return font;
}

} // namespace pegulon
