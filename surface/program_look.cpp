// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/program_look.h"

#include "surface/light_palette.h"
#include "surface/program_style.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace pegulon {

void UseProgramLook()
{
  // Set after the application object has read the environment and its
  // arguments, so that neither can put another style in place.
  // Asking the application for its style first would make the one that
  // is replaced.
  static QPointer<QStyle> installed;
  if (!installed || QApplication::style() != installed) {
    installed = new ProgramStyle;
    QApplication::setStyle(installed);
  }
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

void UseWindowFont(QWidget& dialog)
{
  if (const QWidget* over = dialog.parentWidget())
    dialog.setFont(over->window()->font());
}

} // namespace pegulon
