// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/module_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStringList>

namespace pegulon {

QObject* LoadModule(const QString& name, QString& problem)
{
  const QString file = QStringLiteral("lib%1.so").arg(name);
  // The installed program lies in libexec, its plugins in the library folder.
  QStringList folders{QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(PEGULON_MODULE_FOLDER))};
  folders += QCoreApplication::libraryPaths(); // the program's own folder among them
  for (const QString& folder : folders) {
    const QString path = QDir::cleanPath(QDir(folder).filePath(file));
    if (!QFileInfo(path).isFile())
      continue;
    QPluginLoader loader(path);
    if (QObject* module = loader.instance())
      return module;
    problem = QStringLiteral("Der Programmteil „%1“ lässt sich nicht laden: %2").arg(path, loader.errorString());
    return nullptr;
  }
  problem = QStringLiteral("Der Programmteil „%1“ fehlt; bitte Pegulon neu installieren.").arg(file);
  return nullptr;
}

} // namespace pegulon
