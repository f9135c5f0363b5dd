// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"
#include "settings/input_settings.h"
#include "surface/step_timer.h"
#include "surface/twips_picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>
#include <optional>
#include <sys/resource.h>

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

const QByteArray StoredBefore = "[Optionen]\nh.Text=12\nD.Text=2\nL.Text=7\n";
const QStringList TextsBefore{"12", "2", "7"};
const QStringList Defaults{"50", "1", "6"};

QString SaveFailure(const QString& file)
{
  return QStringLiteral(
             "Pegulon: Eingaben nicht gespeichert, %1 ließ sich nicht schreiben, der bisherige Inhalt bleibt.")
      .arg(file);
}

QString LoadFailure(const QString& file)
{
  return QStringLiteral("Pegulon: Einstellungen in %1 nicht lesbar, es gelten die Vorgaben.").arg(file);
}

QString LoadedInPieces(const QString& file)
{
  return QStringLiteral("Pegulon: Einstellungen in %1 teilweise unlesbar, für Unlesbares gelten die Vorgaben.")
      .arg(file);
}

// Each of these also stops root, as CI runs.
enum class Fault { Malformed, Binary, NotText, FolderIsFile, FileIsFolder, FullDisk, NoWritableFolder };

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
  void linkStaysLink_data();
  void linkStaysLink();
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
  QTest::addColumn<bool>("reportedAtStart");
  QTest::addColumn<bool>("saved");

  QTest::newRow("malformed lines") << Fault::Malformed << QStringList{"12", "1", "7"} << true << true;
  QTest::newRow("binary file") << Fault::Binary << Defaults << true << true;
  QTest::newRow("value is no text") << Fault::NotText << QStringList{"50", "2", "7"} << true << true;
  QTest::newRow("file in place of the folder") << Fault::FolderIsFile << Defaults << false << false;
  QTest::newRow("folder in place of the file") << Fault::FileIsFolder << Defaults << true << false;
  QTest::newRow("full disk") << Fault::FullDisk << TextsBefore << false << false;
  QTest::newRow("folder in /proc") << Fault::NoWritableFolder << Defaults << false << false;
}

void SettingsTest::faults()
{
  QFETCH(Fault, fault);
  QFETCH(QStringList, atStart);
  QFETCH(bool, reportedAtStart);
  QFETCH(bool, saved);

  QTemporaryDir home;
  QVERIFY(home.isValid());
  const QString folder = fault == Fault::NoWritableFolder ? QStringLiteral("/proc") : home.filePath("config");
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
  } else if (fault == Fault::FileIsFolder) {
    QVERIFY(QDir().mkpath(file + QStringLiteral("/Inhalt")));
  } else if (fault != Fault::NoWritableFolder) {
    QVERIFY(QDir().mkpath(folder));
    Put(file, stored);
  }
  const QString occupied = fault == Fault::FolderIsFile ? folder : file;
  const QByteArray before = Contents(occupied);
  const QStringList entriesBefore = fault == Fault::NoWritableFolder
                                        ? QStringList()
                                        : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
  UseConfigFolder(folder);

  if (fault == Fault::FileIsFolder)
    ExpectOnlyMessage(LoadFailure(file));
  else if (reportedAtStart)
    ExpectOnlyMessage(LoadedInPieces(file));
  const auto form = OpenForm1();
  QCOMPARE(Inputs(*form), atStart);
  const QStringList typed{"33", "4", "5"};
  Type(*form, typed);
  if (!saved)
    ExpectOnlyMessage(SaveFailure(file));
  {
    std::optional<FileSizeLimit> limit;
    if (fault == Fault::FullDisk)
      limit.emplace(0);
    QVERIFY(form->close());
  }
  QVERIFY(!form->isVisible());

  if (saved) {
    const auto again = OpenForm1();
    QCOMPARE(Inputs(*again), typed);
  } else {
    QCOMPARE(Contents(occupied), before);
  }
  // Nothing left behind beside the store.
  if (fault == Fault::NoWritableFolder)
    QVERIFY(!QFileInfo::exists(file));
  else
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), entriesBefore);
  QVERIFY(QFileInfo(file).isDir() == (fault == Fault::FileIsFolder));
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
    ExpectOnlyMessage(SaveFailure(SettingsFile()));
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

void SettingsTest::linkStaysLink_data()
{
  QTest::addColumn<bool>("diskFull");
  QTest::newRow("saved through the link") << false;
  QTest::newRow("cut short, old content back through the link") << true;
}

// Dotfiles kept in a repository: the store is a link into it, relative as
// the usual tools make them, and other programs' keys live beside ours.
void SettingsTest::linkStaysLink()
{
  QFETCH(bool, diskFull);
  const QString dotfiles = QFileInfo(ConfigFolder()).absolutePath() + QStringLiteral("/dotfiles");
  QVERIFY(QDir().mkpath(dotfiles));
  const QString target = dotfiles + QStringLiteral("/Zisto.conf");
  const QByteArray before = "[Andere]\nx=1\n\n" + StoredBefore;
  Put(target, before);
  QVERIFY(QFile::link(QStringLiteral("../dotfiles/Zisto.conf"), SettingsFile()));

  const QStringList typed{diskFull ? QString(32767, u'x') : QStringLiteral("44"), "1,5", "3"};
  {
    const auto form = OpenForm1();
    QCOMPARE(Inputs(*form), TextsBefore);
    Type(*form, typed);
    std::optional<FileSizeLimit> limit;
    if (diskFull) {
      ExpectOnlyMessage(SaveFailure(SettingsFile()));
      limit.emplace(16 * 1024);
    }
    QVERIFY(form->close());
  }
  QVERIFY(QFileInfo(SettingsFile()).isSymLink());
  QCOMPARE(QFileInfo(SettingsFile()).symLinkTarget(), target);
  if (diskFull) {
    QCOMPARE(Contents(target), before);
  } else {
    const QSettings stored(target, QSettings::IniFormat);
    QCOMPARE(stored.value("Andere/x"), QVariant("1"));
    QCOMPARE(stored.value("Optionen/h.Text"), QVariant("44"));
  }
  const auto again = OpenForm1();
  QCOMPARE(Inputs(*again), diskFull ? TextsBefore : typed);
  QCOMPARE(QDir(dotfiles).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"Zisto.conf"});
  QDir(dotfiles).removeRecursively();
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
