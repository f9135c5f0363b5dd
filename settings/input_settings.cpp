#include "settings/input_settings.h"

#include <QSettings>
#include <QStringList>
#include <QtDebug>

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

QString StatusText(QSettings::Status status)
{
  switch (status) {
  case QSettings::AccessError:
    return QStringLiteral("kein Zugriff");
  case QSettings::FormatError:
    return QStringLiteral("Inhalt unlesbar");
  case QSettings::NoError:
    break;
  }
  return QStringLiteral("kein Fehler");
}

QString ReadFrom(QSettings& store, const QString& section, const QString& key, const QString& defaultValue)
{
  const QVariant value = store.value(section + u'/' + key);
  if (!value.isValid())
    return defaultValue;
  // A hand-edited line such as "h.Text=1,5" without quotes reads as a list.
  if (value.typeId() == QMetaType::QStringList)
    return value.toStringList().join(u',');
  return value.toString();
}

// Parsing is lazy: the file is read, and its status known, on first access.
QSettings::Status ReadStatus(QSettings& store)
{
  store.allKeys();
  return store.status();
}

} // namespace

QString ReadSetting(const QString& application, const QString& section, const QString& key, const QString& defaultValue)
{
  QSettings store(QSettings::UserScope, application);
  return ReadFrom(store, section, key, defaultValue);
}

bool WriteSetting(const QString& application, const QString& section, const QString& key, const QString& value)
{
  QSettings store(QSettings::UserScope, application);
  store.setValue(section + u'/' + key, value);
  store.sync(); // the destructor's own sync would hide its errors
  return store.status() == QSettings::NoError;
}

InputTexts LoadInputs()
{
  QSettings store(QSettings::UserScope, Application);
  const QSettings::Status status = ReadStatus(store);
  if (status != QSettings::NoError)
    qWarning().noquote() << QStringLiteral("Pegulon: Einstellungen in %1 nicht lesbar (%2), es gelten die Vorgaben.")
                                .arg(store.fileName(), StatusText(status));
  return {ReadFrom(store, Section, KeyH.key, KeyH.defaultValue), ReadFrom(store, Section, KeyD.key, KeyD.defaultValue),
          ReadFrom(store, Section, KeyL.key, KeyL.defaultValue)};
}

bool SaveInputs(const InputTexts& texts)
{
  QSettings store(QSettings::UserScope, Application);
  store.setValue(Section + u'/' + KeyH.key, texts.h);
  store.setValue(Section + u'/' + KeyD.key, texts.D);
  store.setValue(Section + u'/' + KeyL.key, texts.L);
  store.sync();
  const QSettings::Status status = store.status();
  if (status == QSettings::NoError)
    return true;
  qWarning().noquote() << QStringLiteral("Pegulon: Eingaben nicht gespeichert, %1 nicht schreibbar (%2).")
                              .arg(store.fileName(), StatusText(status));
  return false;
}

} // namespace pegulon
