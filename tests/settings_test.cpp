// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"
#include "settings/input_settings.h"
#include "surface/step_timer.h"
#include "surface/twips_picture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

using namespace pegulon;
using namespace pegulon::test;

namespace {

QByteArray Contents(const QString& file)
{
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

void Put(const QString& file, const QByteArray& bytes)
{
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
    qFatal("cannot prepare %s", qPrintable(file));
}

QStringList Inputs(QWidget& form)
{
  return {Child<QLineEdit>(form, "h").text(), Child<QLineEdit>(form, "D").text(), Child<QLineEdit>(form, "L").text()};
}

void Type(QWidget& form, const QStringList& texts) { SetInputs(form, texts.at(0), texts.at(1), texts.at(2)); }

// Exactly this message, and no other, may reach standard error.
void ExpectOnlyMessage(const QString& text)
{
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(text) + u'$'));
}

// Files larger than the limit cannot be written, as on a full disk.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes)
  {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit()
  {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
};

// Gives a folder its permissions back, so that it can be cleaned up.
class PermissionsBack {
public:
  explicit PermissionsBack(QString path) : path_(std::move(path)) {}
  ~PermissionsBack() { QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
  PermissionsBack(const PermissionsBack&) = delete;
  PermissionsBack& operator=(const PermissionsBack&) = delete;

private:
  QString path_;
};

const QByteArray StoredBefore = "[Optionen]\nh.Text=12\nD.Text=2\nL.Text=7\n";
const QStringList TextsBefore{"12", "2", "7"};
const QStringList Defaults{"50", "1", "6"};

QString SaveFailure(const QString& file, const char* reason)
{
  return QStringLiteral("Pegulon: Eingaben nicht gespeichert, %1 nicht schreibbar (%2), der bisherige Inhalt bleibt.")
      .arg(file, QString::fromUtf8(reason));
}

QString LoadedInPieces(const QString& file, const char* reason)
{
  return QStringLiteral("Pegulon: Einstellungen in %1 teilweise unlesbar (%2), für Unlesbares gelten die Vorgaben.")
      .arg(file, QString::fromUtf8(reason));
}

enum class Fault {
  Malformed,
  Binary,
  NotText,
  FolderIsFile,
  FullDisk,
  Unreadable,
  ReadOnlyFile,
  ReadOnlyFolder,
  ClosedFolder
};

} // namespace

Q_DECLARE_METATYPE(Fault)

class SettingsTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void firstStart();
  void roundTrip_data();
  void roundTrip();
  void storedTexts_data();
  void storedTexts();
  void faults_data();
  void faults();
  void interruptedSaveKeepsOldContent();
  void readAndWriteSetting();
};

void SettingsTest::init()
{
  UseConfigFolder(ConfigFolder());
  ForgetSettings();
  QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
}

void SettingsTest::cleanup() { UseConfigFolder(ConfigFolder()); }

void SettingsTest::firstStart()
{
  const auto form = OpenForm1();
  QCOMPARE(Inputs(*form), Defaults);
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_start"), Qt::LeftButton);
  QCOMPARE(Child<QLineEdit>(*form, "txt_Liter").text(), QStringLiteral("2356,19449019234"));
  auto& timer = Child<StepTimer>(*form, "Timer1");
  for (int tick = 0; timer.IsEnabled() && tick < 10000; ++tick)
    form->Timer1_Timer();
  QVERIFY(!timer.IsEnabled());
  QCOMPARE(Child<QLabel>(*form, "lbl_MEM").text(), QStringLiteral("50 % voll"));
  QVERIFY(Child<TwipsPicture>(*form, "clip").isVisible());
}

void SettingsTest::roundTrip_data()
{
  QTest::addColumn<QStringList>("texts");
  QString longText;
  while (longText.size() < 32767) // the most a field holds
    longText += QStringLiteral("ä=;#[]\\\"x\n");
  longText.truncate(32767);
  QTest::newRow("empty") << QStringList{"", "", ""};
  QTest::newRow("comma and blanks") << QStringList{"6,25", " 1 ", "  "};
  QTest::newRow("pasted, no number") << QStringList{"6.25", "zwölf Meter", "1,2,3"};
  QTest::newRow("line breaks") << QStringList{"a\nb", "\r\n", "\tc"};
  QTest::newRow("INI syntax") << QStringList{"x=1", "[Optionen]\nh.Text=9", ";#"};
  QTest::newRow("escapes and quotes") << QStringList{"\\", "\\x41\\n", "\"6\" '7'"};
  QTest::newRow("at signs") << QStringList{"@Variant(x)", "@", "@@Invalid()"};
  QTest::newRow("non-ASCII") << QStringList{"Füllhöhe ß", "€ 😀", QStringLiteral("\u00a0\u2028")};
  QTest::newRow("control character before hex digit") << QStringList{"\x01"
                                                                     "a",
                                                                     "\x1b"
                                                                     "7",
                                                                     "x"};
  QTest::newRow("long") << QStringList{longText, longText, "6"};
}

void SettingsTest::roundTrip()
{
  QFETCH(QStringList, texts);
  {
    const auto form = OpenForm1();
    Type(*form, texts);
    QVERIFY(form->close());
  }
  const auto again = OpenForm1();
  QCOMPARE(Inputs(*again), texts);
}

void SettingsTest::storedTexts_data()
{
  QTest::addColumn<QByteArray>("stored");
  QTest::addColumn<QStringList>("texts");
  QTest::newRow("absent keys") << QByteArray("[Optionen]\nD.Text=3\n") << QStringList{"50", "3", "6"};
  QTest::newRow("empty value stays empty")
      << QByteArray("[Optionen]\nh.Text=\nL.Text=\"\"\n") << QStringList{"", "1", ""};
  QTest::newRow("hand-edited comma") << QByteArray("[Optionen]\nh.Text=1,5\n") << QStringList{"1,5", "1", "6"};
  QTest::newRow("other section") << QByteArray("[Andere]\nh.Text=9\n") << Defaults;
  QTest::newRow("empty file") << QByteArray() << Defaults;
}

void SettingsTest::storedTexts()
{
  QFETCH(QByteArray, stored);
  QFETCH(QStringList, texts);
  Put(SettingsFile(), stored);
  const auto form = OpenForm1();
  QCOMPARE(Inputs(*form), texts);
}

void SettingsTest::faults_data()
{
  QTest::addColumn<Fault>("fault");
  QTest::addColumn<QStringList>("atStart");
  QTest::addColumn<QString>("message"); // %1: the store's file
  QTest::addColumn<bool>("whenClosing");
  QTest::addColumn<bool>("saved");

  QTest::newRow("malformed lines") << Fault::Malformed << QStringList{"12", "1", "7"}
                                   << LoadedInPieces("%1", "Inhalt fehlerhaft") << false << true;
  QTest::newRow("binary file") << Fault::Binary << Defaults << LoadedInPieces("%1", "Inhalt fehlerhaft") << false
                               << true;
  QTest::newRow("value is no text") << Fault::NotText << QStringList{"50", "2", "7"}
                                    << LoadedInPieces("%1", "ein Wert ist kein Text") << false << true;
  QTest::newRow("folder is a file") << Fault::FolderIsFile << Defaults << SaveFailure("%1", "kein Zugriff") << true
                                    << false;
  QTest::newRow("full disk") << Fault::FullDisk << TextsBefore
                             << SaveFailure("%1", "Schreiben fehlgeschlagen, Datenträger voll?") << true << false;
  QTest::newRow("file not readable") << Fault::Unreadable << Defaults
                                     << QStringLiteral("Pegulon: Einstellungen in %1 nicht lesbar (kein Zugriff), es "
                                                       "gelten die Vorgaben.")
                                     << false << false;
  QTest::newRow("file read-only") << Fault::ReadOnlyFile << TextsBefore << SaveFailure("%1", "kein Zugriff") << true
                                  << false;
  QTest::newRow("folder read-only") << Fault::ReadOnlyFolder << TextsBefore << SaveFailure("%1", "kein Zugriff") << true
                                    << false;
  QTest::newRow("folder closed") << Fault::ClosedFolder << Defaults << SaveFailure("%1", "kein Zugriff") << true
                                 << false;
}

void SettingsTest::faults()
{
  QFETCH(Fault, fault);
  QFETCH(QStringList, atStart);
  QFETCH(QString, message);
  QFETCH(bool, whenClosing);
  QFETCH(bool, saved);
  const bool needsPermissions = fault == Fault::Unreadable || fault == Fault::ReadOnlyFile ||
                                fault == Fault::ReadOnlyFolder || fault == Fault::ClosedFolder;
  if (needsPermissions && geteuid() == 0)
    QSKIP("permission bits do not stop root");

  QTemporaryDir home;
  QVERIFY(home.isValid());
  const QString folder = home.path() + QStringLiteral("/config");
  const QString file = folder + QStringLiteral("/Zisto.conf");
  QByteArray stored = StoredBefore;
  if (fault == Fault::Malformed)
    stored = "[Optionen]\nh.Text=12\nkaputte Zeile\nL.Text=7\n";
  if (fault == Fault::Binary) {
    stored = "\x89PNG\r\n\x1a\n";
    for (int i = 0; i < 1024; ++i)
      stored.append(char(i * 37 % 256));
  }
  if (fault == Fault::NotText)
    stored = "[Optionen]\nh.Text=@Rect(1 2 3 4)\nD.Text=2\nL.Text=7\n";

  if (fault == Fault::FolderIsFile) {
    Put(folder, "kein Ordner");
  } else {
    QVERIFY(QDir().mkpath(folder));
    Put(file, stored);
  }
  const QString occupied = fault == Fault::FolderIsFile ? folder : file;
  const QByteArray before = Contents(occupied);
  PermissionsBack restore(folder);
  if (fault == Fault::Unreadable)
    QFile::setPermissions(file, {});
  if (fault == Fault::ReadOnlyFile)
    QFile::setPermissions(file, QFile::ReadOwner);
  if (fault == Fault::ReadOnlyFolder)
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
  if (fault == Fault::ClosedFolder)
    QFile::setPermissions(folder, {});
  UseConfigFolder(folder);

  if (!whenClosing)
    ExpectOnlyMessage(message.arg(file));
  const auto form = OpenForm1();
  QCOMPARE(Inputs(*form), atStart);
  const QStringList typed{"33", "4", "5"};
  Type(*form, typed);
  if (whenClosing)
    ExpectOnlyMessage(message.arg(file));
  {
    std::optional<FileSizeLimit> limit;
    if (fault == Fault::FullDisk)
      limit.emplace(0);
    QVERIFY(form->close());
  }
  QVERIFY(!form->isVisible());

  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
  if (saved) {
    const auto again = OpenForm1();
    QCOMPARE(Inputs(*again), typed);
  } else {
    QCOMPARE(Contents(occupied), before);
  }
  if (fault != Fault::FolderIsFile)
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"Zisto.conf"});
}

// A save cut off midway leaves the store as it was, not a shortened file:
// the limit lets the beginning of the long value reach the disk.
void SettingsTest::interruptedSaveKeepsOldContent()
{
  Put(SettingsFile(), StoredBefore);
  const QStringList typed{QString(32767, u'ä'), "2", "7"};
  {
    const auto form = OpenForm1();
    Type(*form, typed);
    ExpectOnlyMessage(SaveFailure(SettingsFile(), "Schreiben fehlgeschlagen, Datenträger voll?"));
    const FileSizeLimit limit(16 * 1024);
    QVERIFY(form->close());
  }
  QCOMPARE(Contents(SettingsFile()), StoredBefore);
  QCOMPARE(QDir(ConfigFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"Zisto.conf"});
  {
    const auto form = OpenForm1();
    QCOMPARE(Inputs(*form), TextsBefore);
    Type(*form, typed);
    QVERIFY(form->close());
  }
  const auto form = OpenForm1();
  QCOMPARE(Inputs(*form), typed);
}

void SettingsTest::readAndWriteSetting()
{
  const QString zisto = QStringLiteral("Zisto");
  const QString section = QStringLiteral("Optionen");
  QCOMPARE(ReadSetting(zisto, section, "h.Text", "vorgabe"), QStringLiteral("vorgabe"));
  QVERIFY(WriteSetting(zisto, section, "h.Text", "7,5"));
  QVERIFY(WriteSetting(zisto, section, "D.Text", ""));
  QCOMPARE(ReadSetting(zisto, section, "h.Text", "50"), QStringLiteral("7,5"));
  QCOMPARE(ReadSetting(zisto, section, "D.Text", "1"), QString());
  QVERIFY(WriteSetting("Anderes", section, "h.Text", "1"));
  QVERIFY(QFile::exists(ConfigFolder() + QStringLiteral("/Anderes.conf")));

  // Qt reports a malformed store even when it has just written it anew.
  Put(SettingsFile(), "[Andere]\nx=1\nkaputte Zeile\n");
  QVERIFY(WriteSetting(zisto, section, "h.Text", "8"));
  QSettings written(SettingsFile(), QSettings::IniFormat);
  QCOMPARE(written.allKeys(), (QStringList{"Andere/x", "Optionen/h.Text"}));
  QCOMPARE(written.status(), QSettings::NoError);

  QTemporaryDir home;
  const QString notAFolder = home.path() + QStringLiteral("/config");
  Put(notAFolder, "kein Ordner");
  UseConfigFolder(notAFolder);
  QVERIFY(!WriteSetting(zisto, section, "h.Text", "9"));
  QCOMPARE(ReadSetting(zisto, section, "h.Text", "50"), QStringLiteral("50"));
  QCOMPARE(Contents(notAFolder), QByteArray("kein Ordner"));
}

PEGULON_TEST_MAIN(SettingsTest)
#include "settings_test.moc"
