// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/input_settings.h"

#include "files/safe_write.h"
#include "settings/store_file.h"
#include "settings/store_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtDebug>

#include <sys/statvfs.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <utility>

namespace pegulon {

namespace {

const QString Section = QStringLiteral("Optionen");
const QString KeyH = QStringLiteral("h.Text");
const QString KeyD = QStringLiteral("D.Text");
const QString KeyL = QStringLiteral("L.Text");
const QString KeyEnds = QStringLiteral("Boden");
const QString KeyContrast = QStringLiteral("Kontrast");
const QString KeyForm = QStringLiteral("Form");
const QString KeyCount = QStringLiteral("Anzahl");
const QString KeyChartFile = QStringLiteral("Herstellertabelle");
const QString KeyChartRows = QStringLiteral("Herstellertabelle.Zeilen");

// QSettings over the store's bytes. To be written, over a private copy:
// the copy has a name no QSettings has seen, so Qt's cache of files it has
// read never answers in place of the bytes given. To be read only, over the
// file itself, reached through the descriptor that read and checked it, so
// that whatever took the file's place since is never opened; QSettings
// parses a file anew each time it is opened with nothing to write. Making
// and removing the copy took two thirds of reading the store at start.
class StoreSettings {
public:
  enum class Use { Read, Write };

  StoreSettings(const QByteArray& bytes, OpenFile file, Use use)
  {
    if (use == Use::Read && file.Descriptor() >= 0) {
      // Where /proc is not mounted, QSettings would take the missing path
      // for an empty store.
      const QString checked = QStringLiteral("/proc/self/fd/%1").arg(file.Descriptor());
      if (::access(checked.toLocal8Bit().constData(), R_OK) == 0) {
        file_ = std::move(file);
        Parse(checked);
        return;
      }
    }
    Copy(bytes);
  }

  explicit StoreSettings(const QByteArray& bytes) { Copy(bytes); }

  bool IsMade() const { return settings_ != nullptr; }
  bool IsParsed() const { return settings_ && settings_->status() == QSettings::NoError; }
  QSettings& Settings() { return *settings_; }

  // The copy as QSettings has written it. Where the disk has room for only
  // part of it, Qt commits the part and reports success (measured with Qt
  // 6.4): parsing the bytes once more finds that.
  std::optional<QByteArray> Serialised()
  {
    settings_->sync();
    QFile in(settings_->fileName());
    if (settings_->status() != QSettings::NoError || !in.open(QIODevice::ReadOnly))
      return std::nullopt;
    const QByteArray bytes = in.readAll();
    StoreSettings written(bytes);
    if (!written.IsParsed())
      return std::nullopt;
    const QStringList keys = settings_->allKeys();
    if (written.Settings().allKeys() != keys)
      return std::nullopt;
    for (const QString& key : keys)
      if (written.Settings().value(key) != settings_->value(key))
        return std::nullopt;
    return bytes;
  }

private:
  // In the session's runtime folder where there is one: a tmpfs that only
  // the user may enter, where making and removing the copy at every start
  // and close costs a third of what it costs in a /tmp on disk. In the
  // temporary folder where the runtime folder lacks room for the largest
  // store, read and written back, or the copy cannot be made there.
  void Copy(const QByteArray& bytes)
  {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && HasRoom(runtime, 2 * StoreSizeLimit) &&
        Fill(std::make_unique<QTemporaryDir>(runtime + QStringLiteral("/pegulon-XXXXXX")), bytes))
      return;
    Fill(std::make_unique<QTemporaryDir>(), bytes);
  }

  static bool HasRoom(const QString& folder, qint64 bytes)
  {
    struct statvfs info {};
    return statvfs(folder.toLocal8Bit().constData(), &info) == 0 &&
           static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize) >= bytes;
  }

  bool Fill(std::unique_ptr<QTemporaryDir> scratch, const QByteArray& bytes)
  {
    if (!scratch->isValid())
      return false;
    const QString file = scratch->filePath(QStringLiteral("Zisto.conf"));
    {
      QFile out(file);
      if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
        return false;
    }
    scratch_ = std::move(scratch);
    Parse(file);
    return true;
  }

  void Parse(const QString& file)
  {
    settings_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
    // Qt parses each section when it is first used: reading all keys parses
    // the whole file, so that its status tells of a fault anywhere in it.
    settings_->allKeys();
  }

  OpenFile file_; // read in place: the store as checked, open while QSettings is
  std::unique_ptr<QTemporaryDir> scratch_;
  std::unique_ptr<QSettings> settings_;
};

const QString NoScratch = QStringLiteral("im temporären Ordner ist kein Platz für eine Arbeitskopie");

const QString CopyCutShort = QStringLiteral("die Arbeitskopie im temporären Ordner ließ sich nicht ganz schreiben");

enum class Unusable { KeepAside, Leave };

struct OpenedStore {
  std::unique_ptr<StoreSettings> settings; // null where the file must not be written over
  QString problem;                         // German: why the file could not be used
  std::optional<QString> keptAside;
  bool unusable = false; // readable, but no store: kept aside where it could be moved
  bool missing = false;  // to be read, and there is no store yet: the defaults hold
};

OpenedStore Open(const QString& file, Unusable unusable, StoreSettings::Use use)
{
  StoreBytes bytes = ReadStoreBytes(file);
  OpenedStore store;
  if (use == StoreSettings::Use::Read && bytes.state == StoreBytes::State::Missing) {
    store.missing = true;
    return store;
  }
  if (bytes.state == StoreBytes::State::Missing || bytes.state == StoreBytes::State::Read) {
    store.settings = std::make_unique<StoreSettings>(bytes.bytes, std::move(bytes.file), use);
    if (!store.settings->IsMade()) {
      store.settings.reset();
      store.problem = NoScratch;
      return store;
    }
    if (store.settings->IsParsed())
      return store;
    store.settings.reset();
    bytes.state = StoreBytes::State::Unusable;
    bytes.reason = QStringLiteral("ihr Inhalt ist keine lesbare Einstellungsdatei");
  }
  store.problem = bytes.reason;
  store.unusable = bytes.state == StoreBytes::State::Unusable;
  if (!store.unusable || unusable == Unusable::Leave)
    return store;
  const KeptAside aside = KeepAside(file);
  if (!aside.path) {
    store.problem += QStringLiteral(", und sie ließ sich nicht umbenennen (%1)").arg(aside.reason);
    return store;
  }
  store.keptAside = aside.path;
  store.settings = std::make_unique<StoreSettings>(QByteArray());
  if (!store.settings->IsMade()) {
    store.settings.reset();
    store.problem = NoScratch;
  }
  return store;
}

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

// Writes keys of one section into the store, under its lock, keeping the
// rest of the file.
SaveOutcome Write(const QString& application, const QString& section, const QList<std::pair<QString, QString>>& values)
{
  const QString file = StoreFile(application);
  SaveOutcome outcome{.saved = false, .reason = {}, .file = file};
  // As QSettings does: a first save makes the configuration folder.
  const QString folder = QFileInfo(file).absolutePath();
  if (!QFileInfo(folder).exists())
    QDir().mkpath(folder);

  const StoreLock lock(file);
  if (!lock.Allows()) {
    outcome.reason = lock.Reason();
    return outcome;
  }
  OpenedStore store = Open(file, Unusable::KeepAside, StoreSettings::Use::Write);
  if (!store.settings) {
    outcome.reason = store.problem;
    return outcome;
  }
  if (store.keptAside)
    qWarning().noquote() << QStringLiteral("Pegulon: %1 war unlesbar (%2) und liegt jetzt unter %3.")
                                .arg(file, store.problem, *store.keptAside);
  QSettings& settings = store.settings->Settings();
  settings.beginGroup(section);
  for (const auto& [key, value] : values)
    settings.setValue(key, value);
  settings.endGroup();
  const std::optional<QByteArray> bytes = store.settings->Serialised();
  if (!bytes) {
    outcome.reason = CopyCutShort;
    return outcome;
  }
  const WriteOutcome written = WriteFileSafely(file.toStdString(), bytes->toStdString(), NonRegularTarget::Refuse);
  outcome.saved = written.written;
  outcome.reason = QString::fromStdString(written.reason);
  return outcome;
}

} // namespace

QString ReadSetting(const QString& application, const QString& section, const QString& key, const QString& defaultValue)
{
  OpenedStore store = Open(StoreFile(application), Unusable::Leave, StoreSettings::Use::Read);
  if (!store.settings)
    return defaultValue;
  QSettings& settings = store.settings->Settings();
  settings.beginGroup(section);
  bool unreadable = false;
  return Read(settings, key, defaultValue, unreadable);
}

bool WriteSetting(const QString& application, const QString& section, const QString& key, const QString& value)
{
  return Write(application, section, {{key, value}}).saved;
}

LoadedInputs LoadStoredInputs()
{
  const QString file = StoreFile(QString::fromLatin1(ApplicationTitle));
  OpenedStore store = Open(file, Unusable::KeepAside, StoreSettings::Use::Read);
  LoadedInputs loaded{.texts = {.h = QStringLiteral("50"), .D = QStringLiteral("1"), .L = QStringLiteral("6")},
                      .notice = {}};
  if (store.missing)
    return loaded;
  if (store.keptAside) {
    loaded.notice = QStringLiteral("Die gespeicherten Eingaben ließen sich nicht lesen: %1.\n"
                                   "Die alte Datei liegt jetzt unter %2.\nEs gelten die Vorgaben.")
                        .arg(store.problem, *store.keptAside);
    return loaded;
  }
  if (store.unusable && !store.settings) {
    loaded.notice = QStringLiteral("Die gespeicherten Eingaben ließen sich nicht lesen: %1.\n"
                                   "Die Datei %2 bleibt, wie sie ist.\nEs gelten die Vorgaben.")
                        .arg(store.problem, file);
    return loaded;
  }
  if (!store.settings) {
    qWarning().noquote() << QStringLiteral("Pegulon: Einstellungen in %1 nicht lesbar (%2), es gelten die Vorgaben.")
                                .arg(file, store.problem);
    return loaded;
  }
  QSettings& settings = store.settings->Settings();
  settings.beginGroup(Section);
  bool unreadable = false;
  loaded.texts = {
      .h = Read(settings, KeyH, loaded.texts.h, unreadable),
      .D = Read(settings, KeyD, loaded.texts.D, unreadable),
      .L = Read(settings, KeyL, loaded.texts.L, unreadable),
      .ends = Read(settings, KeyEnds, QStringLiteral("flach"), unreadable),
      .highContrast = Read(settings, KeyContrast, QStringLiteral("0"), unreadable) == QStringLiteral("1"),
      .form = Read(settings, KeyForm, loaded.texts.form, unreadable),
      .count = Read(settings, KeyCount, loaded.texts.count, unreadable),
      .chartFile = Read(settings, KeyChartFile, QString(), unreadable),
      .chartRows = Read(settings, KeyChartRows, QString(), unreadable),
  };
  if (unreadable)
    qWarning().noquote() << QStringLiteral(
                                "Pegulon: Einstellungen in %1 teilweise unlesbar, für Unlesbares gelten die Vorgaben.")
                                .arg(file);
  return loaded;
}

InputTexts LoadInputs() { return LoadStoredInputs().texts; }

SaveOutcome SaveInputs(const InputTexts& texts)
{
  return Write(QString::fromLatin1(ApplicationTitle), Section,
               {{KeyH, texts.h},
                {KeyD, texts.D},
                {KeyL, texts.L},
                {KeyEnds, texts.ends},
                {KeyContrast, texts.highContrast ? QStringLiteral("1") : QStringLiteral("0")},
                {KeyForm, texts.form},
                {KeyCount, texts.count},
                {KeyChartFile, texts.chartFile},
                {KeyChartRows, texts.chartRows}});
}

} // namespace pegulon
