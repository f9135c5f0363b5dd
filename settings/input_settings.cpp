// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/input_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>
#include <QtDebug>

#include <cstdio>
#include <optional>
#include <utility>

namespace pegulon {

namespace {

const QString Application = QStringLiteral("Zisto");
const QString Section = QStringLiteral("Optionen");

struct InputKey {
  QString key;
  QString defaultValue;
};
const InputKey KeyH{QStringLiteral("h.Text"), QStringLiteral("50")};
const InputKey KeyD{QStringLiteral("D.Text"), QStringLiteral("1")};
const InputKey KeyL{QStringLiteral("L.Text"), QStringLiteral("6")};

enum class Fault { None, NoAccess, Malformed, NotText, WriteFailed };

QString FaultText(Fault fault)
{
  switch (fault) {
  case Fault::NoAccess:
    return QStringLiteral("kein Zugriff");
  case Fault::Malformed:
    return QStringLiteral("Inhalt fehlerhaft");
  case Fault::NotText:
    return QStringLiteral("ein Wert ist kein Text");
  case Fault::WriteFailed:
    return QStringLiteral("Schreiben fehlgeschlagen, Datenträger voll?");
  case Fault::None:
    break;
  }
  return QStringLiteral("kein Fehler");
}

// The fault the last load reported: a save that fails for the same reason
// does not tell the user a second time.
struct Report {
  QString file;
  Fault fault = Fault::None;
};
Report& LastLoadReport()
{
  static Report report;
  return report;
}

using Values = QList<std::pair<QString, QVariant>>;

QString KeyPath(const QString& section, const QString& key) { return section + u'/' + key; }

// A hand-edited line such as "h.Text=1,5" without quotes reads as a list;
// a value such as "@Rect(1 2 3 4)" is no text at all.
std::optional<QString> TextOf(const QVariant& value)
{
  if (value.typeId() == QMetaType::QStringList)
    return value.toStringList().join(u',');
  if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
    return value.toString();
  return std::nullopt;
}

QString ReadFrom(QSettings& store, const QString& section, const InputKey& input, Fault& fault)
{
  const QString path = KeyPath(section, input.key);
  if (!store.contains(path))
    return input.defaultValue;
  if (std::optional<QString> text = TextOf(store.value(path)))
    return *text;
  if (fault == Fault::None)
    fault = Fault::NotText;
  return input.defaultValue;
}

// Parsing is lazy: the file is read, and its status known, on first access.
QSettings::Status ReadStatus(QSettings& store)
{
  store.allKeys();
  return store.status();
}

// Read under a name Qt has not seen: for a file it has written itself, Qt
// answers from memory what it meant to write.
bool HoldsExactly(const QString& file, const Values& values)
{
  QSettings written(file, QSettings::IniFormat);
  if (ReadStatus(written) != QSettings::NoError || written.allKeys().size() != values.size())
    return false;
  for (const auto& [key, value] : values)
    if (!written.contains(key) || written.value(key) != value)
      return false;
  return true;
}

// A name next to the store that no file has; empty if none can be made.
QString FreshName(const QString& file)
{
  QTemporaryFile reserved(file + QStringLiteral(".XXXXXX"));
  if (!reserved.open())
    return {};
  return reserved.fileName(); // removed again, so that Qt creates it with the usual permissions
}

bool Rename(const QString& from, const QString& to)
{
  // std::rename, unlike QFile::rename, replaces an existing file in one step.
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The store is replaced whole by one rename, and only by a file read back
// and found complete: Qt's own sync commits a file cut short by a full disk
// and still reports success. Keys of the store that are not written here,
// and what Qt can read of a malformed store, are kept.
Fault Store(QSettings& current, Values values)
{
  const QString file = current.fileName();
  if (ReadStatus(current) == QSettings::AccessError)
    return Fault::NoAccess;
  const QFileInfo info(file);
  if (info.exists() && !info.isWritable())
    return Fault::NoAccess;
  if (!QDir().mkpath(info.absolutePath()))
    return Fault::NoAccess;
  const QString draft = FreshName(file);
  const QString checked = FreshName(file);
  if (draft.isEmpty() || checked.isEmpty())
    return Fault::NoAccess;

  QSet<QString> written;
  for (const auto& [key, value] : std::as_const(values))
    written.insert(key);
  const QStringList keptKeys = current.allKeys();
  for (const QString& key : keptKeys)
    if (!written.contains(key))
      values.append({key, current.value(key)});

  {
    QSettings next(draft, QSettings::IniFormat);
    for (const auto& [key, value] : std::as_const(values))
      next.setValue(key, value);
    next.sync();
    if (next.status() != QSettings::NoError || !Rename(draft, checked)) {
      QFile::remove(draft);
      return Fault::WriteFailed;
    }
  }
  if (!HoldsExactly(checked, values)) {
    QFile::remove(checked);
    return Fault::WriteFailed;
  }
  if (info.exists()) {
    QFile::setPermissions(checked, info.permissions());
    // Qt answers from memory for a store it has read while the file keeps
    // its size and time, so a rewrite within the same millisecond must not.
    QFile replacement(checked);
    if (QFileInfo(checked).lastModified() == info.lastModified() && replacement.open(QIODevice::ReadOnly))
      replacement.setFileTime(info.lastModified().addMSecs(1), QFileDevice::FileModificationTime);
  }
  if (!Rename(checked, file)) {
    QFile::remove(checked);
    return Fault::NoAccess;
  }
  return Fault::None;
}

} // namespace

QString ReadSetting(const QString& application, const QString& section, const QString& key, const QString& defaultValue)
{
  QSettings store(QSettings::UserScope, application);
  Fault ignored = Fault::None;
  return ReadFrom(store, section, {key, defaultValue}, ignored);
}

bool WriteSetting(const QString& application, const QString& section, const QString& key, const QString& value)
{
  QSettings store(QSettings::UserScope, application);
  return Store(store, {{KeyPath(section, key), value}}) == Fault::None;
}

InputTexts LoadInputs()
{
  QSettings store(QSettings::UserScope, Application);
  const QSettings::Status status = ReadStatus(store);
  Fault fault = status == QSettings::AccessError   ? Fault::NoAccess
                : status == QSettings::FormatError ? Fault::Malformed
                                                   : Fault::None;
  InputTexts texts;
  texts.h = ReadFrom(store, Section, KeyH, fault);
  texts.D = ReadFrom(store, Section, KeyD, fault);
  texts.L = ReadFrom(store, Section, KeyL, fault);
  LastLoadReport() = {store.fileName(), fault};
  if (fault == Fault::NoAccess)
    qWarning().noquote() << QStringLiteral("Pegulon: Einstellungen in %1 nicht lesbar (%2), es gelten die Vorgaben.")
                                .arg(store.fileName(), FaultText(fault));
  else if (fault != Fault::None)
    qWarning().noquote()
        << QStringLiteral("Pegulon: Einstellungen in %1 teilweise unlesbar (%2), für Unlesbares gelten die Vorgaben.")
               .arg(store.fileName(), FaultText(fault));
  return texts;
}

bool SaveInputs(const InputTexts& texts)
{
  QSettings store(QSettings::UserScope, Application);
  const Fault fault = Store(store, {{KeyPath(Section, KeyH.key), texts.h},
                                    {KeyPath(Section, KeyD.key), texts.D},
                                    {KeyPath(Section, KeyL.key), texts.L}});
  if (fault == Fault::None)
    return true;
  const Report& loaded = LastLoadReport();
  if (loaded.file != store.fileName() || loaded.fault != fault)
    qWarning().noquote()
        << QStringLiteral("Pegulon: Eingaben nicht gespeichert, %1 nicht schreibbar (%2), der bisherige Inhalt bleibt.")
               .arg(store.fileName(), FaultText(fault));
  return false;
}

} // namespace pegulon
