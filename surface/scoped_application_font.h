// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

class QWidget;

namespace pegulon {

// While one lives, the application's default font is `font`; the one before
// comes back when it ends. QGuiApplication's setter is used, not
// QApplication's: that one would drop the fonts the desktop gives to kinds
// of widgets and tell every widget of the change. Either marks the default
// font as the program's own, so that Qt no longer follows a desktop that
// changes its font while the program runs.
class ScopedApplicationFont {
public:
  explicit ScopedApplicationFont(const QFont& font);
  ~ScopedApplicationFont();
  ScopedApplicationFont(const ScopedApplicationFont&) = delete;
  ScopedApplicationFont& operator=(const ScopedApplicationFont&) = delete;

private:
  QFont before_;
};

// A QLineEdit lays its text out once in the application's default font
// while it is made, before it takes the font of its window. At start that
// loads a font the window never shows, about 2 ms, only for that. Made under
// this default, a field finds the font its window has already loaded: the
// same font, underlined, which Qt draws with the same glyphs. The underline
// makes the field's first font differ from the one it inherits, so that it
// takes that one as inherited and passes it on as any widget does.
QFont FieldMakingFont(const QWidget& window);

} // namespace pegulon
