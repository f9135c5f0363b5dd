// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace pegulon {

// Installs Qt's German base translation, trying only once: the flag is set before loading, so a
// failure is not repeated. The application must exist first, as it owns the translator.
void UseGermanQtTexts()
{
  static bool installed = false;
  if (installed)
    return;
  installed = true;
  auto* translator = new QTranslator(QCoreApplication::instance());
  // Debian: qt6-translations-l10n.
  if (translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  else
    delete translator;
}

} // namespace pegulon
