// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/scoped_application_font.h"

#include <QGuiApplication>
#include <QWidget>

namespace pegulon {

// Swaps the default font for a scope. The old one must be read before setFont, and nested scopes
// must end in reverse order.
ScopedApplicationFont::ScopedApplicationFont(const QFont& font) : before_(QGuiApplication::font())
{
  QGuiApplication::setFont(font);
}

ScopedApplicationFont::~ScopedApplicationFont() { QGuiApplication::setFont(before_); }

QFont FieldMakingFont(const QWidget& window)
{
  QFont font = window.font();
  // Flipped, not set, so it differs from an underlined window font too.
  font.setUnderline(!font.underline());
  return font;
}

} // namespace pegulon
