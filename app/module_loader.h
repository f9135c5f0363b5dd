// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

namespace pegulon {

// One of Pegulon's plugins, loaded when a window first needs it: beside the
// program in the build tree, in Pegulon's library folder once installed, or
// in a folder added to QCoreApplication's library paths. Loaded once, it
// stays for the program's life. Nothing: problem says why, in German.
QObject* LoadModule(const QString& name, QString& problem);

template <class Interface> Interface* LoadModuleOf(const QString& name, QString& problem)
{
  QObject* module = LoadModule(name, problem);
  if (!module)
    return nullptr;
  auto* service = qobject_cast<Interface*>(module);
  if (!service)
    problem = QStringLiteral("Der Programmteil „%1“ passt nicht zu dieser Pegulon-Version.").arg(name);
  return service;
}

} // namespace pegulon
