// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_faults.h"
#include "form_fixture.h"
#include "settings/input_settings.h"
#include "surface/step_timer.h"
#include "surface/twips_picture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStringEncoder>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <ctime>
#include <optional>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pegulon;
using namespace pegulon::test;

namespace {

// Takes the three inputs of the main window through their store on disk: a test prepares the
// store, opens the form, types, closes it, which saves, and opens a second form to see what was
// kept. The same path is walked with sound stores and with damaged, locked, linked or unwritable
// ones, where the old content and the messages shown are checked too. init() gives each test and
// each data row a forgotten store and turns unexpected warnings into failures. Tests that point
// the program at another folder rely on cleanup() to point it back.
QStringList Inputs(QWidget& form)
{
  return {Child<QLineEdit>(form, "h").text(), Child<QLineEdit>(form, "D").text(), Child<QLineEdit>(form, "L").text()};
}

// Takes the texts in the order Inputs() returns them, h, D, L, and needs three of them.
void Type(QWidget& form, const QStringList& texts) { SetInputs(form, texts.at(0), texts.at(1), texts.at(2)); }

// Exactly this message, and no other, may reach standard error.
void ExpectOnlyMessage(const QString& text)
{
  // QTest fails a test whose ignored message never comes, and init() makes other warnings fail, so
  // together they demand this one. The text is escaped because paths and sentences hold dots and
  // brackets that a pattern would read as syntax.
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(text) + u'$'));
}

// StoredBefore and TextsBefore are the same inputs as file and as fields. They differ from
// Defaults in all three fields, so a comparison tells at once whether the store was read.
const QByteArray StoredBefore = "[Optionen]\nh.Text=12\nD.Text=2\nL.Text=7\n";
const QStringList TextsBefore{"12", "2", "7"};
const QStringList Defaults{"50", "1", "6"};

// Called with "%1" in faults_data, it leaves the place of the path open; faults() fills it in once
// the temporary folder is known.
QString LoadedInPieces(const QString& file)
{
  return QStringLiteral("Pegulon: Einstellungen in %1 teilweise unlesbar, für Unlesbares gelten die Vorgaben.")
      .arg(file);
}

const QString AsideName = QStringLiteral("Zisto.conf.unlesbar-*");

// The folder's entries, a kept-aside store under the one name AsideName.
QStringList EntriesOf(const QString& folder)
{
  // Eight digits, a hyphen and six digits vary with the time of the run. A name of another form is
  // left as it is and so fails the comparison with the expected entries.
  static const QRegularExpression aside(QStringLiteral("^Zisto\\.conf\\.unlesbar-\\d{8}-\\d{6}$"));
  // Hidden and System make leftover temporary files, links to devices and broken links show up as
  // well.
  QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (QString& entry : entries)
    if (aside.match(entry).hasMatch())
      entry = AsideName;
  // The expected lists in faults_data have to be written in this sorted order, "Füllung" before
  // "Zisto.conf".
  entries.sort();
  return entries;
}

// Empty when there is no such file or more than one, so a store set aside twice fails the checks
// as well.
QString KeptAsideIn(const QString& folder)
{
  const QStringList found = QDir(folder).entryList({QStringLiteral("Zisto.conf.unlesbar-*")}, QDir::Files);
  return found.size() == 1 ? folder + u'/' + found.first() : QString();
}

// A process id that no process has: a child that has ended.
qint64 DeadProcess()
{
  // The child leaves by _exit, which skips the exit handlers it inherited from the test. waitpid
  // then collects it; until that is done the ended child still holds its process id.
  const pid_t child = fork();
  if (child == 0)
    _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// Owner's process id, program and host, a line each, as QLockFile reads them. The host has to be
// this machine, since only here can the process id be checked.
QByteArray LockOf(qint64 pid)
{
  return QByteArray::number(pid) + "\npegulon\n" + QSysInfo::machineHostName().toUtf8() + "\n";
}

// Negative seconds date the file ahead: -3600 puts it an hour into the future. A file that cannot
// be dated stops the run, as the row would then test something else.
void MakeOlder(const QString& file, int seconds)
{
  const struct timeval when[2] = {{.tv_sec = time(nullptr) - seconds, .tv_usec = 0},
                                  {.tv_sec = time(nullptr) - seconds, .tv_usec = 0}};
  if (utimes(file.toLocal8Bit().constData(), when) != 0)
    qFatal("cannot date %s", qPrintable(file));
}

// What a store left in a state its user did not make looks like.
enum class Fault {
  EmptyLock,
  DeadLockWithRmlock,
  LockIsFolder,
  LockFromTheFuture,
  LivingLock,
  OldLivingLock,
  DeviceBehindLink,
  Utf16,
  Garbage,
  Malformed,
  Binary,
  NotText,
  ReadOnlyFolder,
  UnreadableInReadOnlyFolder,
  FullDisk,
  FolderInPlace,
  FileInPlaceOfFolder
};

} // namespace

// Lets Fault be a column of the data table and be fetched by QFETCH. It has to stand outside the
// unnamed namespace and after the enum.
Q_DECLARE_METATYPE(Fault)

class SettingsTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void firstStart();
  void roundTrip_data();
  void roundTrip();
  void workingCopyFolder_data();
  void workingCopyFolder();
  void storedTexts_data();
  void storedTexts();
  void faults_data();
  void faults();
  void goBackToTheWindow();
  void sessionEndTellsOnStandardError_data();
  void sessionEndTellsOnStandardError();
  void interruptedSaveKeepsOldContent();
  void linkStaysLink_data();
  void linkStaysLink();
  void readAndWriteSetting();
  void programsSavingAtOnce();
};

// QTest calls this before each test and each data row. The rule about warnings holds just for the
// test function running, so it has to be set anew here.
void SettingsTest::init()
{
  UseConfigFolder(ConfigFolder());
  ForgetSettings();
  // Anything else on standard error is a fault; the offscreen platform's
  // note on every message box is not.
  QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support propagateSizeHints)")));
}

// Runs after a failed check too. faults() and readAndWriteSetting() leave the program pointed at a
// temporary folder that is deleted when they return.
void SettingsTest::cleanup() { UseConfigFolder(ConfigFolder()); }

// Without a store the defaults apply: 50 cm in a tank 1 m across and 6 m long is half full, and
// half of 4712.39 l is the 2356.19 l expected.
void SettingsTest::firstStart()
{
  const auto form = OpenForm1();
  QCOMPARE(Inputs(*form), Defaults);
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_start"), Qt::LeftButton);
  QCOMPARE(Child<QLineEdit>(*form, "txt_Liter").text(), QStringLiteral("2356,19449019234"));
  auto& timer = Child<StepTimer>(*form, "Timer1");
  // Calls the timer's handler directly instead of waiting for real ticks. The cap of 10000 turns
  // an animation that never ends into a failed check rather than a hang.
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
  // The piece is 10 characters long, so the loop ends at 32770 and three have to go.
  longText.truncate(32767);
  QTest::newRow("empty") << QStringList{"", "", ""};
  // Blanks at the ends of a value are lost in an INI file unless it is quoted.
  QTest::newRow("comma and blanks") << QStringList{"6,25", " 1 ", "  "};
  QTest::newRow("pasted, no number") << QStringList{"6.25", "zwölf Meter", "1,2,3"};
  QTest::newRow("line breaks") << QStringList{"a\nb", "\r\n", "\tc"};
  // Text that looks like a section and a key must stay one value and not set h.Text to 9.
  QTest::newRow("INI syntax") << QStringList{"x=1", "[Optionen]\nh.Text=9", ";#"};
  // The backslash sequences are typed characters: they must not come back as "A" and a line break.
  QTest::newRow("escapes and quotes") << QStringList{"\\", "\\x41\\n", "\"6\" '7'"};
  // QSettings marks values that are no plain text with a leading @, so a typed one has to be
  // escaped on the way out and restored on the way in.
  QTest::newRow("at signs") << QStringList{"@Variant(x)", "@", "@@Invalid()"};
  QTest::newRow("non-ASCII") << QStringList{"Füllhöhe ß", "€ 😀", QStringLiteral("\u00a0\u2028")};
  // Written as a hex escape, the control character would swallow a following hex digit: \x1 and
  // "a" would read back as \x1a. The literals are split here because C++ reads them in the same
  // greedy way.
  QTest::newRow("control character before hex digit") << QStringList{"\x01"
                                                                     "a",
                                                                     "\x1b"
                                                                     "7",
                                                                     "x"};
  QTest::newRow("long") << QStringList{longText, longText, "6"};
}

void SettingsTest::roundTrip()
{
  // The inner block destroys the first window before the second is opened.
  QFETCH(QStringList, texts);
  {
    const auto form = OpenForm1();
    Type(*form, texts);
    QVERIFY(form->close());
  }
  const auto again = OpenForm1();
  QCOMPARE(Inputs(*again), texts);
}

// The store is written through a copy in the session's runtime folder,
// which keeps nothing of it; without a usable one, in the temporary folder.
void SettingsTest::workingCopyFolder_data()
{
  QTest::addColumn<bool>("usable");
  QTest::newRow("runtime folder") << true;
  QTest::newRow("runtime folder missing") << false;
}

void SettingsTest::workingCopyFolder()
{
  QFETCH(bool, usable);
  QTemporaryDir runtime;
  QVERIFY(runtime.isValid());
  // "gone" is never created, so the variable names a folder that does not exist.
  const QString folder = usable ? runtime.path() : runtime.filePath(QStringLiteral("gone"));
  const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", folder.toLocal8Bit());
  const QStringList texts{"75,5", "1,6", "3,75"};
  {
    const auto form = OpenForm1();
    Type(*form, texts);
    QVERIFY(form->close());
  }
  const auto again = OpenForm1();
  const QStringList read = Inputs(*again);
  // Put back before the comparisons, because a failing one returns at once and would leave the
  // changed variable to later tests.
  qputenv("XDG_RUNTIME_DIR", before);
  QCOMPARE(read, texts);
  // Holds for both rows: the working copy is gone after the save, and nothing was created under
  // the missing folder.
  QCOMPARE(QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

void SettingsTest::storedTexts_data()
{
  QTest::addColumn<QByteArray>("stored");
  QTest::addColumn<QStringList>("texts");
  // Defaults fill in key by key: h and L are absent and become 50 and 6, while D keeps its stored
  // 3.
  QTest::newRow("absent keys") << QByteArray("[Optionen]\nD.Text=3\n") << QStringList{"50", "3", "6"};
  // A key present without a value is an empty field, not an absent one; only D, which is missing,
  // gets its default.
  QTest::newRow("empty value stays empty")
      << QByteArray("[Optionen]\nh.Text=\nL.Text=\"\"\n") << QStringList{"", "1", ""};
  // QSettings reads an unquoted comma as a list of "1" and "5", which has to reach the field as
  // "1,5" again.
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
  QTest::addColumn<QString>("startWarning"); // what standard error says at start, %1 the store
  QTest::addColumn<QString>("startNotice");  // part of the message shown at start
  QTest::addColumn<QString>("closeReason");  // part of the question at the close; empty when saved
  QTest::addColumn<QStringList>("entriesAfter");

  const QStringList store{"Zisto.conf"};
  const QStringList keptAside{"Zisto.conf", AsideName};
  // The rows fill both places in one arg() call, so the "%1" put in for the path survives until
  // faults(). Two calls in a row would put the reason where the path belongs.
  const QString gone = QStringLiteral("Pegulon: Einstellungen in %1 nicht lesbar (%2), es gelten die Vorgaben.");
  const QString noText = QStringLiteral("die Datei ist kein UTF-8-Text");

  // A lock counted as left over is cleared away by the save: the store is the one entry remaining.
  QTest::newRow("empty lock") << Fault::EmptyLock << TextsBefore << ""
                              << ""
                              << "" << store;
  QTest::newRow("dead owner's lock with an empty .rmlock") << Fault::DeadLockWithRmlock << TextsBefore << ""
                                                           << ""
                                                           << "" << store;
  QTest::newRow("lock from the future") << Fault::LockFromTheFuture << TextsBefore << ""
                                        << ""
                                        << "" << store;
  // Reading is not held up by the lock, so the stored texts appear at the start; the trouble shows
  // at the close.
  QTest::newRow("lock is a folder") << Fault::LockIsFolder << TextsBefore << ""
                                    << ""
                                    << "die Sperrdatei Zisto.conf.lock ist ein Ordner"
                                    << QStringList{"Zisto.conf", "Zisto.conf.lock"};
  QTest::newRow("lock held by a running program")
      << Fault::LivingLock << TextsBefore << ""
      << ""
      << "von einem anderen laufenden Pegulon gesperrt" << QStringList{"Zisto.conf", "Zisto.conf.lock"};
  // Its age alone never makes a lock left over while its owner runs.
  QTest::newRow("an hour old lock of a running program")
      << Fault::OldLivingLock << TextsBefore << ""
      << ""
      << "von einem anderen laufenden Pegulon gesperrt" << QStringList{"Zisto.conf", "Zisto.conf.lock"};
  QTest::newRow("link to a device") << Fault::DeviceBehindLink << Defaults
                                    << gone.arg("%1", "dort steht keine gewöhnliche Datei, sondern ein Gerät") << ""
                                    << "dort steht keine gewöhnliche Datei, sondern ein Gerät" << store;
  // An unreadable store is reported in a message, not on standard error, and is set aside, so the
  // close can save into a new file.
  QTest::newRow("UTF-16") << Fault::Utf16 << Defaults << "" << noText << "" << keptAside;
  QTest::newRow("2 MB of garbage") << Fault::Garbage << Defaults << ""
                                   << "die Datei ist größer als 1 MB"
                                   << "" << keptAside;
  QTest::newRow("malformed line") << Fault::Malformed << Defaults << ""
                                  << "ihr Inhalt ist keine lesbare Einstellungsdatei"
                                  << "" << keptAside;
  QTest::newRow("binary") << Fault::Binary << Defaults << "" << noText << "" << keptAside;
  // Just the one bad value falls back, h to 50; D and L keep 2 and 7, and the file is not set
  // aside.
  QTest::newRow("value is no text") << Fault::NotText << QStringList{"50", "2", "7"} << LoadedInPieces("%1") << ""
                                    << "" << store;
  // The reason depends on who runs the test: root gets a file system mounted read-only, others a
  // folder without write permission.
  QTest::newRow("read-only folder") << Fault::ReadOnlyFolder << TextsBefore << ""
                                    << "" << (IsRoot() ? "das Dateisystem ist schreibgeschützt" : "keine Berechtigung")
                                    << store;
  // The folder lets nothing be renamed, so the unreadable file stays in place, and the notice has
  // to say so.
  QTest::newRow("UTF-16 in a read-only folder")
      << Fault::UnreadableInReadOnlyFolder << Defaults << ""
      << "bleibt, wie sie ist" << (IsRoot() ? "das Dateisystem ist schreibgeschützt" : "keine Berechtigung") << store;
  QTest::newRow("full disk") << Fault::FullDisk << TextsBefore << ""
                             << ""
                             << "kein Platz mehr auf dem Gerät" << QStringList{"Füllung", "Zisto.conf"};
  QTest::newRow("folder in place of the file")
      << Fault::FolderInPlace << Defaults << gone.arg("%1", "dort steht ein Ordner") << ""
      << "dort steht ein Ordner" << store;
  // There is no folder to list here, so the empty list is not compared.
  QTest::newRow("file in place of the folder")
      << Fault::FileInPlaceOfFolder << Defaults << gone.arg("%1", "ein Teil des Pfades ist kein Ordner") << ""
      << "ein Teil des Pfades ist kein Ordner" << QStringList();
}

// Each fault as a user meets it: start, type, close with the window's
// close, answer the question with Enter, start again.
void SettingsTest::faults()
{
  QFETCH(Fault, fault);
  QFETCH(QStringList, atStart);
  QFETCH(QString, startWarning);
  QFETCH(QString, startNotice);
  QFETCH(QString, closeReason);
  QFETCH(QStringList, entriesAfter);

  QTemporaryDir home;
  QVERIFY(home.isValid());
  const QString folder = home.filePath("config");
  const QString file = folder + QStringLiteral("/Zisto.conf");
  const QString lock = file + QStringLiteral(".lock");
  const QString device = home.filePath("knoten");
  // In the excluded case a plain file takes the folder's place further down.
  if (fault != Fault::FileInPlaceOfFolder)
    QVERIFY(QDir().mkpath(folder));
  // Declared after home and so destroyed before it, ahead of the deletion of the folder it is
  // mounted on.
  std::optional<SmallTmpfs> mount;
  const bool readOnly = fault == Fault::ReadOnlyFolder || fault == Fault::UnreadableInReadOnlyFolder;
  if (readOnly || fault == Fault::FullDisk) {
    if (!IsRoot() && fault == Fault::FullDisk)
      QSKIP("a full disk needs a small tmpfs, which only root can mount");
    // Permission bits do not stop root, so for root the folder has to be a mount of its own that
    // can be made read-only.
    if (IsRoot()) {
      mount.emplace(folder, 64);
      if (!mount->Mounted())
        QSKIP(qPrintable(mount->Why()));
    }
  }
  if (fault == Fault::DeviceBehindLink && !IsRoot())
    QSKIP("mknod of a device needs root");

  QByteArray stored = StoredBefore;
  // Held by the test process itself, which stands for the other running program until reset()
  // below.
  std::optional<QLockFile> living;
  switch (fault) {
  case Fault::EmptyLock:
    Put(lock, "");
    break;
  case Fault::DeadLockWithRmlock:
    // The .rmlock beside it is the second lock QLockFile takes while it removes a stale one; left
    // behind empty, it must not block the removal for good.
    Put(lock, LockOf(DeadProcess()));
    Put(lock + QStringLiteral(".rmlock"), "");
    break;
  case Fault::LockFromTheFuture:
    Put(lock, "");
    MakeOlder(lock, -3600);
    break;
  case Fault::LockIsFolder:
    QVERIFY(QDir().mkdir(lock));
    break;
  case Fault::LivingLock:
  case Fault::OldLivingLock:
    living.emplace(lock);
    QVERIFY(living->tryLock());
    // The age is set after locking, on a lock whose owner is still alive.
    if (fault == Fault::OldLivingLock)
      MakeOlder(lock, 3600);
    break;
  case Fault::Utf16:
  case Fault::UnreadableInReadOnlyFolder: {
    // With its byte order mark and two bytes a character, the file is valid text, but not in
    // UTF-8.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    stored = utf16.encode(QString::fromUtf8("[Andere]\nx=ä\n" + StoredBefore));
    break;
  }
  case Fault::Garbage:
    stored.clear();
    // 2 097 152 bytes, over the limit of 1 MB, and the same in each run. The product outgrows 32
    // bits, so it is computed unsigned, where overflow wraps.
    for (int i = 0; i < 2 * 1024 * 1024; ++i)
      stored.append(char(unsigned(i) * 7919u % 251u));
    break;
  case Fault::Malformed:
    // The line without an equals sign spoils the whole file: the sound values of h and L are not
    // used either.
    stored = "[Optionen]\nh.Text=12\nkaputte Zeile\nL.Text=7\n";
    break;
  case Fault::Binary:
    // The signature of a PNG file; its first byte, 0x89, cannot begin a character in UTF-8.
    stored = "\x89PNG\r\n\x1a\n";
    for (int i = 0; i < 1024; ++i)
      stored.append(char(i * 37 % 256));
    break;
  case Fault::NotText:
    // A rectangle in the notation of QSettings: well-formed, but it has no text form.
    stored = "[Optionen]\nh.Text=@Rect(1 2 3 4)\nD.Text=2\nL.Text=7\n";
    break;
  default:
    break;
  }
  if (fault == Fault::DeviceBehindLink) {
    QVERIFY(MakeNullDevice(device));
    // Relative to the folder of the link: ../knoten is the device beside "config".
    QVERIFY(QFile::link(QStringLiteral("../knoten"), file));
  } else if (fault == Fault::FolderInPlace) {
    // With something inside, the folder cannot be removed as an empty one could.
    QVERIFY(QDir().mkpath(file + QStringLiteral("/Inhalt")));
  } else if (fault == Fault::FileInPlaceOfFolder) {
    Put(folder, "kein Ordner");
  } else {
    Put(file, stored);
  }
  // Filled after the store is written, which itself needs room. Making the folder read-only comes
  // last for the same reason.
  if (fault == Fault::FullDisk)
    QVERIFY(FillUp(folder + QStringLiteral("/Füllung"), 4096));
  if (readOnly) {
    if (IsRoot())
      QVERIFY(mount->MakeReadOnly());
    else
      QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
  }
  // Taken once the fault is complete, to be compared after a close that could not save.
  const QByteArray before = Contents(fault == Fault::FileInPlaceOfFolder ? folder : file);
  UseConfigFolder(folder);

  // Has to be announced before the form opens, as the warning comes while the store is read.
  if (!startWarning.isEmpty())
    ExpectOnlyMessage(startWarning.arg(file));
  MessageCatcher catcher;
  const auto form = OpenForm1();
  // Where no notice is expected, pending events are run first, so that a message queued at the
  // start would be counted.
  if (startNotice.isEmpty()) {
    QCoreApplication::processEvents();
    QCOMPARE(catcher.count, 0);
  } else {
    QTRY_COMPARE(catcher.count, 1);
    QCOMPARE(catcher.title, QStringLiteral("Zisto"));
    QVERIFY2(catcher.text.contains(startNotice), qPrintable(catcher.text));
    // Where the old file is now, or that it stays where it was.
    const QString aside = entriesAfter.contains(AsideName) ? KeptAsideIn(folder) : file;
    QVERIFY2(catcher.text.contains(aside), qPrintable(catcher.text));
    // Moved aside or left in place, the unreadable file keeps its bytes.
    QCOMPARE(Contents(aside), stored);
  }
  QCOMPARE(Inputs(*form), atStart);

  // On the full disk the texts are too long for the room left.
  const QStringList typed = fault == Fault::FullDisk ? QStringList{QString(3000, u'ä'), QString(3000, u'ö'), "5"}
                                                     : QStringList{"33", "4", "5"};
  Type(*form, typed);
  // The notice at the start must not count as the question at the close.
  catcher.count = 0;
  QElapsedTimer clock;
  clock.start();
  // True with an unsaved store as well: Enter takes the default button, which ends without saving.
  QVERIFY(form->close());
  const qint64 closing = clock.elapsed();
  qInfo("closing took %lld ms", closing);
  QVERIFY2(closing < 2000, qPrintable(QStringLiteral("closing took %1 ms").arg(closing))); // a hang check
  QVERIFY(!form->isVisible());
  if (closeReason.isEmpty()) {
    QCOMPARE(catcher.count, 0);
  } else {
    QCOMPARE(catcher.count, 1);
    QCOMPARE(catcher.title, QStringLiteral("Zisto"));
    QVERIFY2(catcher.text.contains(closeReason), qPrintable(catcher.text));
    QVERIFY2(catcher.text.contains(file), qPrintable(catcher.text));
    QCOMPARE(catcher.buttonCount, 2);
  }

  // Listed while a living lock is still held, because releasing it removes its file.
  if (fault != Fault::FileInPlaceOfFolder)
    QCOMPARE(EntriesOf(folder), entriesAfter);
  // The other program ends here, before the store is looked at again.
  living.reset();
  if (closeReason.isEmpty()) {
    const auto again = OpenForm1();
    QCOMPARE(Inputs(*again), typed);
    QCOMPARE(catcher.count, 0);
  } else {
    QCOMPARE(Contents(fault == Fault::FileInPlaceOfFolder ? folder : file), before);
  }
  if (fault == Fault::DeviceBehindLink) {
    // Saving must not put an ordinary file in place of the device or of the link to it.
    QVERIFY(IsCharDevice(device));
    QVERIFY(QFileInfo(file).isSymLink());
  }
  QCOMPARE(QFileInfo(file).isDir(), fault == Fault::FolderInPlace);
  // Write permission is given back so that the temporary folder can be deleted.
  if (readOnly && !IsRoot())
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// "Zurück" keeps the program and what was typed; once the lock is gone the
// next close saves without asking.
void SettingsTest::goBackToTheWindow()
{
  Put(SettingsFile(), StoredBefore);
  const QString lock = SettingsFile() + QStringLiteral(".lock");
  // A folder in the lock's place makes each save fail until it is removed.
  QVERIFY(QDir().mkdir(lock));
  const auto form = OpenForm1();
  const QStringList typed{"33", "4", "5"};
  Type(*form, typed);
  QString asked;
  // close() does not return while the question is open. The timer set beforehand fires inside the
  // question's own event loop, where it can look at the box and answer it.
  QTimer::singleShot(0, [&asked] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box);
    asked = box->text();
    QCOMPARE(box->buttons().size(), 2);
    // Enter would end without saving; Escape is the way back to the window.
    QCOMPARE(box->defaultButton()->text(), QStringLiteral("Ohne Speichern beenden"));
    QTest::keyClick(box, Qt::Key_Escape);
  });
  // A refused close returns false, which keeps the window open.
  QVERIFY(!form->close());
  QVERIFY(asked.contains(QStringLiteral("die Sperrdatei Zisto.conf.lock ist ein Ordner")));
  QVERIFY(form->isVisible());
  QCOMPARE(Inputs(*form), typed);
  QCOMPARE(Contents(SettingsFile()), StoredBefore);

  QVERIFY(QDir().rmdir(lock));
  MessageCatcher catcher;
  QVERIFY(form->close());
  QCOMPARE(catcher.count, 0);
  const auto again = OpenForm1();
  QCOMPARE(Inputs(*again), typed);
}

// At the end of the session nothing is asked, an open question included:
// the reason goes to standard error and the window closes.
void SettingsTest::sessionEndTellsOnStandardError_data()
{
  QTest::addColumn<bool>("questionOpen");
  QTest::newRow("window idle") << false;
  QTest::newRow("while the question is open") << true;
}

void SettingsTest::sessionEndTellsOnStandardError()
{
  QFETCH(bool, questionOpen);
  Put(SettingsFile(), StoredBefore);
  QVERIFY(QDir().mkdir(SettingsFile() + QStringLiteral(".lock")));
  const auto form = OpenForm1();
  Type(*form, {"33", "4", "5"});
  const QString told = QStringLiteral("Pegulon: Eingaben nicht gespeichert, die Sperrdatei Zisto.conf.lock ist ein "
                                      "Ordner: %1")
                           .arg(SettingsFile());
  ExpectOnlyMessage(told);
  if (questionOpen) {
    // The signal comes while the user has not yet answered.
    QTimer::singleShot(0, [&form] {
      QVERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
      form->CloseForSessionEnd();
    });
    QVERIFY(form->close());
  } else {
    MessageCatcher catcher;
    form->CloseForSessionEnd();
    QCOMPARE(catcher.count, 0);
  }
  QVERIFY(!form->isVisible());
  QVERIFY(!QApplication::activeModalWidget());
  QCOMPARE(Contents(SettingsFile()), StoredBefore);
  // The next row makes this folder again, and mkdir fails where one exists.
  QVERIFY(QDir().rmdir(SettingsFile() + QStringLiteral(".lock")));
}

// A save cut off midway leaves the store as it was, not a shortened file:
// the limit lets the beginning of the long value reach the disk, where Qt
// writes its private copy.
void SettingsTest::interruptedSaveKeepsOldContent()
{
  Put(SettingsFile(), StoredBefore);
  // Two bytes a character in UTF-8 make 65 534 bytes, well over the limit of 16 * 1024 = 16 384
  // set below.
  const QStringList typed{QString(32767, u'ä'), "2", "7"};
  {
    const auto form = OpenForm1();
    Type(*form, typed);
    MessageCatcher catcher;
    const FileSizeLimit limit(16 * 1024);
    QVERIFY(form->close());
    QCOMPARE(catcher.count, 1);
    QVERIFY2(
        catcher.text.contains(QStringLiteral("die Arbeitskopie im temporären Ordner ließ sich nicht ganz schreiben")),
        qPrintable(catcher.text));
  }
  QCOMPARE(Contents(SettingsFile()), StoredBefore);
  // Neither a lock nor a half-written file stays beside the store.
  QCOMPARE(QDir(ConfigFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"Zisto.conf"});
  {
    const auto form = OpenForm1();
    QCOMPARE(Inputs(*form), TextsBefore);
    // The same texts once more, now without the limit: it was the limit that stopped the first
    // save, not their length.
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
  QTest::newRow("cut short, old content kept behind the link") << true;
}

// Dotfiles kept in a repository: the store is a link into it, relative as
// the usual tools make them, and other programs' keys live beside ours.
void SettingsTest::linkStaysLink()
{
  QFETCH(bool, diskFull);
  // Beside the config folder, so that the relative link made below leads to it.
  const QString dotfiles = QFileInfo(ConfigFolder()).absolutePath() + QStringLiteral("/dotfiles");
  QVERIFY(QDir().mkpath(dotfiles));
  const QString target = dotfiles + QStringLiteral("/Zisto.conf");
  const QByteArray before = "[Andere]\nx=1\n\n" + StoredBefore;
  Put(target, before);
  QVERIFY(QFile::link(QStringLiteral("../dotfiles/Zisto.conf"), SettingsFile()));

  // 32767 characters of one byte each also exceed the 16 384 of the limit.
  const QStringList typed{diskFull ? QString(32767, u'x') : QStringLiteral("44"), "1,5", "3"};
  {
    const auto form = OpenForm1();
    QCOMPARE(Inputs(*form), TextsBefore);
    Type(*form, typed);
    MessageCatcher catcher;
    // Set after the form is open and just in the row that needs it; it ends with the block, before
    // the store is read again.
    std::optional<FileSizeLimit> limit;
    if (diskFull)
      limit.emplace(16 * 1024);
    QVERIFY(form->close());
    QCOMPARE(catcher.count, diskFull ? 1 : 0);
  }
  // Renaming a new file onto the link's own path would replace the link and leave the target
  // stale.
  QVERIFY(QFileInfo(SettingsFile()).isSymLink());
  QCOMPARE(QFileInfo(SettingsFile()).symLinkTarget(), target);
  if (diskFull) {
    QCOMPARE(Contents(target), before);
  } else {
    // Looked up by key, as a successful save may lay the file out differently; the key of the
    // other section has to survive it.
    const QSettings stored(target, QSettings::IniFormat);
    QCOMPARE(stored.value("Andere/x"), QVariant("1"));
    QCOMPARE(stored.value("Optionen/h.Text"), QVariant("44"));
  }
  const auto again = OpenForm1();
  QCOMPARE(Inputs(*again), diskFull ? TextsBefore : typed);
  QCOMPARE(QDir(dotfiles).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"Zisto.conf"});
  // The folder lies outside the config folder, so the test removes it itself.
  QDir(dotfiles).removeRecursively();
}

void SettingsTest::readAndWriteSetting()
{
  const QString zisto = QStringLiteral("Zisto");
  const QString section = QStringLiteral("Optionen");
  // The last argument is what an absent key gives. An empty text that was stored is not absent:
  // D.Text below comes back empty, not as "1".
  QCOMPARE(ReadSetting(zisto, section, "h.Text", "vorgabe"), QStringLiteral("vorgabe"));
  QVERIFY(WriteSetting(zisto, section, "h.Text", "7,5"));
  QVERIFY(WriteSetting(zisto, section, "D.Text", ""));
  QCOMPARE(ReadSetting(zisto, section, "h.Text", "50"), QStringLiteral("7,5"));
  QCOMPARE(ReadSetting(zisto, section, "D.Text", "1"), QString());
  // The first argument names the file: "Anderes" is kept in Anderes.conf, apart from Zisto.conf.
  QVERIFY(WriteSetting("Anderes", section, "h.Text", "1"));
  QVERIFY(QFile::exists(ConfigFolder() + QStringLiteral("/Anderes.conf")));

  // A store that turned unreadable since it was read is not written over:
  // it is kept aside, and the new store holds the new text alone.
  const QByteArray malformed = "[Andere]\nx=1\nkaputte Zeile\n";
  Put(SettingsFile(), malformed);
  // x=1 is a sound line, yet the malformed one makes the whole file unreadable, so the default
  // comes back. Reading stays silent; the warning is announced just for the write that follows.
  QCOMPARE(ReadSetting(zisto, "Andere", "x", "leer"), QStringLiteral("leer"));
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Pegulon: %1 war unlesbar \\(ihr Inhalt ist "
                                                                       "keine lesbare Einstellungsdatei\\) und liegt "
                                                                       "jetzt unter %1\\.unlesbar-[0-9-]+\\.$")
                                                            .arg(QRegularExpression::escape(SettingsFile()))));
  QVERIFY(WriteSetting(zisto, section, "h.Text", "8"));
  QCOMPARE(Contents(KeptAsideIn(ConfigFolder())), malformed);
  QSettings written(SettingsFile(), QSettings::IniFormat);
  // Neither the D.Text written earlier nor the x of the malformed file may turn up in the new
  // store.
  QCOMPARE(written.allKeys(), QStringList{"Optionen/h.Text"});
  QFile::remove(KeptAsideIn(ConfigFolder()));

  QTemporaryDir home;
  const QString notAFolder = home.path() + QStringLiteral("/config");
  // A plain file where the config folder should be: writing reports failure, reading gives the
  // default, and the file is left as it was.
  Put(notAFolder, "kein Ordner");
  UseConfigFolder(notAFolder);
  QVERIFY(!WriteSetting(zisto, section, "h.Text", "9"));
  QCOMPARE(ReadSetting(zisto, section, "h.Text", "50"), QStringLiteral("50"));
  QCOMPARE(Contents(notAFolder), QByteArray("kein Ordner"));
}

// Programs saving at the same moment, again and again: each waits for the
// others' lock and never breaks it, so none finds its own lock gone (with a
// lock broken while its owner was making it, a run of this size found it
// gone a few times), and the store is always one of them whole.
void SettingsTest::programsSavingAtOnce()
{
  QTemporaryDir home;
  QVERIFY(home.isValid());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
  environment.insert(QStringLiteral("HOME"), home.path());
  constexpr int Saves = 300;
  std::array<QProcess, 4> savers;
  for (std::size_t i = 0; i < savers.size(); ++i) {
    savers[i].setProcessEnvironment(environment);
    // The names are "a" to "d". Each program stores its name as L and the name with a running
    // number as h, so a store mixed from two programs would show.
    savers[i].start(QStringLiteral(PEGULON_SETTINGS_SAVER), {QString::number(Saves), QString(QChar(u'a' + int(i)))});
  }
  int saved = 0;
  for (QProcess& saver : savers) {
    QVERIFY(saver.waitForFinished(120000));
    // The saver passes Qt's warnings on to standard error, so a lock broken by another program
    // would be seen here.
    QCOMPARE(QString::fromLocal8Bit(saver.readAllStandardError()), QString());
    QCOMPARE(saver.exitCode(), 0);
    const QStringList lines = QString::fromLocal8Bit(saver.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // One line a save, so none of the 300 attempts may go unreported.
    QCOMPARE(lines.size(), Saves);
    for (const QString& line : lines)
      QVERIFY2(line == QStringLiteral("saved") || line == QStringLiteral("locked"), qPrintable(line));
    saved += int(lines.count(QStringLiteral("saved")));
  }
  // One program alone can save at most 300 times, so a larger sum needs at least two that got
  // through.
  QVERIFY(saved > Saves); // a lock is waited for, not given up on at once
  QSettings store(home.filePath(QStringLiteral("Zisto.conf")), QSettings::IniFormat);
  const QString h = store.value(QStringLiteral("Optionen/h.Text")).toString();
  // Whoever saved last, h and L must be from the same save: h "c299" goes with L "c".
  QVERIFY2(h.startsWith(store.value(QStringLiteral("Optionen/L.Text")).toString()), qPrintable(h));
  QVERIFY(!QFile::exists(home.filePath(QStringLiteral("Zisto.conf.lock"))));
}

PEGULON_TEST_MAIN(SettingsTest)
#include "settings_test.moc"
