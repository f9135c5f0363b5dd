// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/input_settings.h"

#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtDebug>

#include <algorithm>
#include <optional>

namespace pegulon {

namespace {

const QString Section = QStringLiteral("Optionen");
const QString KeyH = QStringLiteral("h.Text");
const QString KeyD = QStringLiteral("D.Text");
const QString KeyL = QStringLiteral("L.Text");
const QString KeyEnds = QStringLiteral("Boden");
const QString KeyContrast = QStringLiteral("Kontrast");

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

// The text under the key in the current group; the default if the key is
// absent or holds no text, and then `unreadable` is set for the latter.
QString Read(const QSettings& store, const QString& key, const QString& defaultValue, bool& unreadable)
{
  if (!store.contains(key))
    return defaultValue;
  if (std::optional<QString> text = TextOf(store.value(key)))
    return *text;
  unreadable = true;
  return defaultValue;
}

std::optional<QByteArray> ContentOf(const QString& file)
{
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly))
    return std::nullopt;
  return in.readAll();
}

// Qt answers from memory for a file it has just written, so the check reads
// a copy under a name it has not seen. A copy that cannot be made, as on a
// disk that has just filled up, counts as not read back.
bool ReadsBackAsWritten(const QSettings& store)
{
  const QTemporaryDir scratch;
  const QString copy = scratch.filePath(QStringLiteral("check.conf"));
  if (!scratch.isValid() || !QFile::copy(store.fileName(), copy))
    return false;
  const QSettings written(copy, QSettings::IniFormat);
  const QStringList keys = store.allKeys();
  return written.allKeys().size() == keys.size() && std::all_of(keys.cbegin(), keys.cend(), [&](const QString& key) {
           return written.value(key) == store.value(key);
         });
}

void PutBack(const QString& file, const std::optional<QByteArray>& previous)
{
  if (!previous) {
    QFile::remove(file);
    return;
  }
  QSaveFile out(file);
  // Unbuffered, so that a write cut short shows in what write() returns.
  if (out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && out.write(*previous) == previous->size())
    out.commit();
}

// Writes the store through now. Where the disk has room for only part of
// the file, Qt commits the part and reports success; reading the file back
// finds that, and the previous content goes back in its place.
bool WriteThrough(QSettings& store)
{
  const std::optional<QByteArray> previous = ContentOf(store.fileName());
  store.sync();
  if (store.status() == QSettings::AccessError)
    return false;
  if (ReadsBackAsWritten(store))
    return true;
  PutBack(store.fileName(), previous);
  return false;
}

} // namespace

QString ReadSetting(const QString& application, const QString& section, const QString& key, const QString& defaultValue)
{
  QSettings store(QSettings::UserScope, application);
  store.beginGroup(section);
  bool unreadable = false;
  return Read(store, key, defaultValue, unreadable);
}

bool WriteSetting(const QString& application, const QString& section, const QString& key, const QString& value)
{
  QSettings store(QSettings::UserScope, application);
  store.beginGroup(section);
  store.setValue(key, value);
  store.endGroup();
  return WriteThrough(store);
}

InputTexts LoadInputs()
{
  QSettings store(QSettings::UserScope, ApplicationTitle);
  // Qt parses each section when it is first used: reading all keys parses
  // the whole file, so that its status tells of a fault anywhere in it.
  store.allKeys();
  store.beginGroup(Section);
  bool unreadable = false;
  const InputTexts texts{
      .h = Read(store, KeyH, QStringLiteral("50"), unreadable),
      .D = Read(store, KeyD, QStringLiteral("1"), unreadable),
      .L = Read(store, KeyL, QStringLiteral("6"), unreadable),
      .ends = Read(store, KeyEnds, QStringLiteral("flach"), unreadable),
      .highContrast = Read(store, KeyContrast, QStringLiteral("0"), unreadable) == QStringLiteral("1"),
  };
  if (store.status() == QSettings::AccessError)
    qWarning().noquote()
        << QStringLiteral("Pegulon: Einstellungen in %1 nicht lesbar, es gelten die Vorgaben.").arg(store.fileName());
  else if (unreadable || store.status() == QSettings::FormatError)
    qWarning().noquote() << QStringLiteral(
                                "Pegulon: Einstellungen in %1 teilweise unlesbar, für Unlesbares gelten die Vorgaben.")
                                .arg(store.fileName());
  return texts;
}

bool SaveInputs(const InputTexts& texts)
{
  QSettings store(QSettings::UserScope, ApplicationTitle);
  store.beginGroup(Section);
  store.setValue(KeyH, texts.h);
  store.setValue(KeyD, texts.D);
  store.setValue(KeyL, texts.L);
  store.setValue(KeyEnds, texts.ends);
  store.setValue(KeyContrast, texts.highContrast ? QStringLiteral("1") : QStringLiteral("0"));
  store.endGroup();
  if (WriteThrough(store))
    return true;
  qWarning().noquote()
      << QStringLiteral(
             "Pegulon: Eingaben nicht gespeichert, %1 ließ sich nicht schreiben, der bisherige Inhalt bleibt.")
             .arg(store.fileName());
  return false;
}

} // namespace pegulon
