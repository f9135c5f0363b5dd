// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_faults.h"
#include "files/home_folder.h"
#include "files/safe_write.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <future>
#include <optional>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>

using namespace pegulon;
using namespace pegulon::test;

namespace {

// Converts the Qt types to the std::string arguments of WriteFileSafely. The bytes go over with
// their length, so an embedded zero would survive. Without a third argument, a device or pipe at
// the path is written into rather than refused.
WriteOutcome Write(const QString& path, const QByteArray& bytes,
                   NonRegularTarget nonRegular = NonRegularTarget::WriteInto)
{
  return WriteFileSafely(path.toStdString(), bytes.toStdString(), nonRegular);
}

// Uses lstat, so a link is reported as a link and not as what it points to. When the call fails
// the mode is 0, which matches no S_IFMT type and no expected permission bits.
struct stat StatOf(const QString& path)
{
  struct stat info {};
  if (::lstat(path.toLocal8Bit().constData(), &info) != 0)
    info.st_mode = 0;
  return info;
}

// Hidden and System have to be listed too: otherwise a leftover temporary file with a leading dot,
// a FIFO, a socket or a dangling link would go unnoticed by the tests that compare the whole
// folder.
QStringList Entries(const QString& folder)
{
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A test file's content, larger than a tmpfs block, so that a full disk
// shows in the write and not only at the rename.
const QByteArray OldContent = "[Alt]\nx=1\n";

// The kinds of node that specialFiles() creates before it writes through a link to them.
enum class Special { Device, Fifo, Socket, Folder };

} // namespace

// Qt Test keeps its table cells as QVariant, so both enums must be known to the meta-type system
// before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(Special)
Q_DECLARE_METATYPE(NonRegularTarget)

class SafeWriteTest : public QObject {
  Q_OBJECT
private slots:
  // Qt Test runs these slots in the order declared, and a slot ending in _data fills the table for
  // the slot of the same name, which then runs once a row.
  void homeFolder_data();
  void homeFolder();
  void regularFileReplacedKeepingMode_data();
  void regularFileReplacedKeepingMode();
  void ownerKeptWhenRootWrites();
  void newFileAndWhereNoneCanBe();
  void links_data();
  void links();
  void specialFiles_data();
  void specialFiles();
  void fifoWithoutReaderDoesNotBlock();
  void readOnly();
  void fullDisk();
  void standardOutput();
};

void SafeWriteTest::regularFileReplacedKeepingMode_data()
{
  // The modes are octal, as chmod takes them. 755 is the telling row: a file newly made with 0666
  // less the umask has no execute bits, so they survive only if they are copied from the old file.
  QTest::addColumn<int>("mode");
  QTest::newRow("private 600") << 0600;
  QTest::newRow("group-readable 640") << 0640;
  QTest::newRow("executable 755") << 0755;
}

// A new inode under the old name: readers never see a half-written file.
void SafeWriteTest::regularFileReplacedKeepingMode()
{
  QFETCH(int, mode);
  QTemporaryDir folder;
  const QString file = folder.filePath("Zisto.conf");
  Put(file, OldContent);
  // An explicit chmod, because the mode of a newly made file depends on the umask of whoever runs
  // the test.
  QVERIFY(::chmod(file.toLocal8Bit().constData(), static_cast<mode_t>(mode)) == 0);
  // The inode is noted before the write. A replacement has to exist beside the old file until it
  // takes over the name, so the two cannot share a number, and an equal number afterwards would
  // mean a write in place.
  const ino_t before = StatOf(file).st_ino;

  const WriteOutcome outcome = Write(file, "neu\n", NonRegularTarget::Refuse);
  QVERIFY2(outcome.written, outcome.reason.c_str());
  QCOMPARE(Contents(file), QByteArray("neu\n"));
  // 07777 drops the file type bits and keeps the set-id and sticky bits along with the
  // permissions.
  QCOMPARE(int(StatOf(file).st_mode & 07777), mode);
  QVERIFY(StatOf(file).st_ino != before);
  // The whole listing is compared, so a temporary file left beside the store fails the test.
  QCOMPARE(Entries(folder.path()), QStringList{"Zisto.conf"});
}

void SafeWriteTest::ownerKeptWhenRootWrites()
{
  if (!IsRoot())
    QSKIP("only root can write a file another user owns");
  QTemporaryDir folder;
  const QString file = folder.filePath("Zisto.conf");
  Put(file, OldContent);
  // chown takes bare numbers, so no such user has to exist. The two ids differ so that a mix-up of
  // owner and group would show.
  QVERIFY(::chown(file.toLocal8Bit().constData(), 4321, 4322) == 0);
  QVERIFY(Write(file, "neu\n").written);
  QCOMPARE(StatOf(file).st_uid, uid_t(4321));
  QCOMPARE(StatOf(file).st_gid, gid_t(4322));
}

void SafeWriteTest::newFileAndWhereNoneCanBe()
{
  QTemporaryDir folder;
  const QString file = folder.filePath("neu.csv");
  // With this mask a new file made with 0666 gets 0666 & ~027 = 0640, the mode checked below. The
  // mask belongs to the whole process, so it is put back right after the write, before a failing
  // check can leave the function.
  const mode_t mask = ::umask(027);
  const WriteOutcome outcome = Write(file, "a;b\n");
  ::umask(mask);
  QVERIFY(outcome.written);
  QCOMPARE(Contents(file), QByteArray("a;b\n"));
  QCOMPARE(StatOf(file).st_mode & 07777, mode_t(0640));

  // A missing folder is reported and not created, as the listing at the end confirms.
  const WriteOutcome missing = Write(folder.filePath("fehlt/neu.csv"), "a;b\n");
  QVERIFY(!missing.written);
  QCOMPARE(missing.reason, std::string("der Ordner existiert nicht"));
  // An empty path ends in the same reason as a path whose folder is missing.
  QCOMPARE(Write(QString(), "x").reason, std::string("der Ordner existiert nicht"));

  // A loop of links ends in a reason, and no link is replaced by a file.
  QVERIFY(QFile::link("schleife-b", folder.filePath("schleife-a")));
  // Now schleife-a names schleife-b and the other way round, so following them never reaches a
  // file.
  QVERIFY(QFile::link("schleife-a", folder.filePath("schleife-b")));
  QCOMPARE(Write(folder.filePath("schleife-a"), "x").reason, std::string("zu viele verkettete Verknüpfungen"));
  QVERIFY(QFileInfo(folder.filePath("schleife-a")).isSymLink() && QFileInfo(folder.filePath("schleife-b")).isSymLink());
  // Only the one successful write has left a file; the failed ones added nothing to the folder.
  QCOMPARE(Entries(folder.path()), (QStringList{"neu.csv", "schleife-a", "schleife-b"}));
}

void SafeWriteTest::links_data()
{
  QTest::addColumn<QString>("linkTo"); // relative to the link's folder
  QTest::addColumn<bool>("targetExists");
  QTest::newRow("relative link to a file") << "../dotfiles/Zisto.conf" << true;
  // Here config/Zisto.conf names zweiter-link, which in turn names ../dotfiles/Zisto.conf, so one
  // step of link following is not enough.
  QTest::newRow("link to a link to a file") << "zweiter-link" << true;
  QTest::newRow("dangling link: the file it names is made") << "../dotfiles/Zisto.conf" << false;
}

// Dotfiles kept in a repository: the link stays, its target changes.
void SafeWriteTest::links()
{
  QFETCH(QString, linkTo);
  QFETCH(bool, targetExists);
  QTemporaryDir home;
  // Both folders sit side by side, so that ../dotfiles seen from config is the dotfiles folder
  // made here. A relative target has to be resolved from the folder of the link, not from the
  // working directory.
  QVERIFY(QDir(home.path()).mkpath("config") && QDir(home.path()).mkpath("dotfiles"));
  const QString target = home.filePath("dotfiles/Zisto.conf");
  if (targetExists)
    Put(target, OldContent);
  const QString link = home.filePath("config/Zisto.conf");
  // The link may be made before what it names: until the next step, zweiter-link does not exist.
  QVERIFY(QFile::link(linkTo, link));
  if (linkTo == "zweiter-link")
    QVERIFY(QFile::link("../dotfiles/Zisto.conf", home.filePath("config/zweiter-link")));

  // Refuse is about what the link leads to. The link itself must not count as a non-regular
  // target.
  QVERIFY(Write(link, "neu\n", NonRegularTarget::Refuse).written);
  QVERIFY(QFileInfo(link).isSymLink());
  // For a path that leads nowhere canonicalFilePath is empty, and two empty paths would compare
  // equal; the check of the contents that follows rules that out.
  QCOMPARE(QFileInfo(link).canonicalFilePath(), QFileInfo(target).canonicalFilePath());
  QCOMPARE(Contents(target), QByteArray("neu\n"));
  // The target's own folder must hold nothing but the file once the write is done.
  QCOMPARE(Entries(home.filePath("dotfiles")), QStringList{"Zisto.conf"});
}

void SafeWriteTest::specialFiles_data()
{
  QTest::addColumn<Special>("special");
  QTest::addColumn<NonRegularTarget>("nonRegular");
  QTest::addColumn<bool>("written");
  QTest::addColumn<QString>("reason");
  // Shared beginning of the refusals; each row adds the kind of node. A folder has a sentence of
  // its own and does not use it.
  const QString refused = QStringLiteral("dort steht keine gewöhnliche Datei, sondern ");
  QTest::newRow("device written into") << Special::Device << NonRegularTarget::WriteInto << true << "";
  QTest::newRow("device refused") << Special::Device << NonRegularTarget::Refuse << false << refused + "ein Gerät";
  QTest::newRow("FIFO written into") << Special::Fifo << NonRegularTarget::WriteInto << true << "";
  QTest::newRow("FIFO refused") << Special::Fifo << NonRegularTarget::Refuse << false << refused + "eine Pipe";
  QTest::newRow("socket refused") << Special::Socket << NonRegularTarget::Refuse << false << refused + "ein Socket";
  // A socket cannot be opened as a file. Linux answers with ENXIO, the same error a FIFO without a
  // reader gives to a non-blocking open for writing, hence the same reason text.
  QTest::newRow("socket cannot be opened")
      << Special::Socket << NonRegularTarget::WriteInto << false << "niemand liest am anderen Ende";
  // A folder gives the same reason for both choices of NonRegularTarget, since there is no way to
  // write bytes into it.
  QTest::newRow("folder refused") << Special::Folder << NonRegularTarget::Refuse << false << "dort steht ein Ordner";
  QTest::newRow("folder not written into")
      << Special::Folder << NonRegularTarget::WriteInto << false << "dort steht ein Ordner";
}

// Reached through a link, as a store linked to /dev/null is: the node
// stays what it was, whatever is asked.
void SafeWriteTest::specialFiles()
{
  QFETCH(Special, special);
  QFETCH(NonRegularTarget, nonRegular);
  QFETCH(bool, written);
  QFETCH(QString, reason);
  QTemporaryDir folder;
  const QString node = folder.filePath("knoten");
  // Stays -1 in the rows without a socket, so that the close after the write is skipped for them.
  int socketFd = -1;
  switch (special) {
  case Special::Device:
    if (!IsRoot())
      QSKIP("mknod of a device needs root");
    QVERIFY(MakeNullDevice(node));
    break;
  case Special::Fifo:
    QVERIFY(::mkfifo(node.toLocal8Bit().constData(), 0600) == 0);
    break;
  case Special::Socket: {
    socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = node.toLocal8Bit();
    // Strictly less, so that one byte is left for the terminating zero, which the zeroed address
    // already holds.
    QVERIFY(size_t(path.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // bind is what creates the node in the folder. Nobody listens on it, and it stays there after
    // the descriptor is closed.
    QVERIFY(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    break;
  }
  case Special::Folder:
    QVERIFY(QDir().mkdir(node));
    break;
  }
  const QString link = folder.filePath("Zisto.conf");
  QVERIFY(QFile::link("knoten", link));
  const mode_t typeBefore = StatOf(node).st_mode & S_IFMT;

  std::future<QByteArray> read;
  // Opening a FIFO for reading blocks until a writer comes, so the reader needs a thread of its
  // own and has to be started before the write. In the refused row no writer would come, so no
  // reader is started.
  if (special == Special::Fifo && written)
    read = std::async(std::launch::async, [node] { return Contents(node); });
  const WriteOutcome outcome = Write(link, "inhalt\n", nonRegular);
  if (socketFd >= 0)
    ::close(socketFd);
  QCOMPARE(outcome.written, written);
  QCOMPARE(QString::fromStdString(outcome.reason), reason);
  // Only the FIFO row that is written has a valid future; get() waits until the reader has seen
  // the end of the data.
  if (read.valid())
    QCOMPARE(read.get(), QByteArray("inhalt\n"));
  // If the node had been replaced by a new file, its type would now be S_IFREG.
  QCOMPARE(StatOf(node).st_mode & S_IFMT, typeBefore);
  QVERIFY(QFileInfo(link).isSymLink());
  // QDir sorts without regard to case by default, so knoten comes before Zisto.conf.
  QCOMPARE(Entries(folder.path()), (QStringList{"knoten", "Zisto.conf"}));
}

// A FIFO no one reads from is waited on for a moment, then reported; a
// reader that comes within that moment gets the bytes.
void SafeWriteTest::fifoWithoutReaderDoesNotBlock()
{
  QTemporaryDir folder;
  const QString fifo = folder.filePath("pipe");
  QVERIFY(::mkfifo(fifo.toLocal8Bit().constData(), 0600) == 0);
  QElapsedTimer clock;
  clock.start();
  const WriteOutcome alone = Write(fifo, "x");
  // The write may use up its whole wait for a reader; the 1500 ms on top are slack for a busy
  // machine.
  QVERIFY(clock.elapsed() < NoReaderWaitMilliseconds + 1500); // a hang check
  QVERIFY(!alone.written);
  QCOMPARE(alone.reason, std::string("niemand liest am anderen Ende"));

  auto late = std::async(std::launch::async, [fifo] {
    // The delay makes sure that the write starts without a reader. It must stay well below
    // NoReaderWaitMilliseconds, or the write gives up first.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return Contents(fifo);
  });
  QVERIFY(Write(fifo, "spät").written);
  QCOMPARE(late.get(), QByteArray("spät"));
}

// As root, permissions do not stop a write: a read-only mount does.
void SafeWriteTest::readOnly()
{
  QTemporaryDir home;
  const QString folder = home.filePath("nur-lesen");
  QVERIFY(QDir().mkdir(folder));
  const QString file = folder + "/Zisto.conf";
  // Declared after home, so it is destroyed first and the temporary folder is removed only
  // afterwards.
  std::optional<SmallTmpfs> mount;
  std::string reason = "keine Berechtigung";
  if (IsRoot()) {
    mount.emplace(folder, 64);
    if (!mount->Mounted())
      QSKIP(qPrintable(mount->Why()));
    // The file goes in after the mount, which would otherwise hide it, and before the mount turns
    // read-only.
    Put(file, OldContent);
    QVERIFY(mount->MakeReadOnly());
    reason = "das Dateisystem ist schreibgeschützt";
  } else {
    Put(file, OldContent);
    // The file itself stays writable; only its folder refuses new entries. The write must fail all
    // the same and not fall back to overwriting the file in place, which could leave it half
    // written.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
  }
  const WriteOutcome outcome = Write(file, "neu\n");
  QVERIFY(!outcome.written);
  QCOMPARE(outcome.reason, reason);
  QCOMPARE(Contents(file), OldContent);
  QCOMPARE(Entries(folder), QStringList{"Zisto.conf"});
  if (!IsRoot()) {
    // A file made read-only in a writable folder is left alone too.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Renaming over a file needs only write permission on the folder, so a plain replacement would
    // succeed here. The file's own permission has to be honoured separately.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
    QCOMPARE(Write(file, "neu\n").reason, std::string("keine Berechtigung"));
    QCOMPARE(Contents(file), OldContent);
  }
}

// The old file stays whole and no temporary file is left when the disk
// fills up midway: a tmpfs of 64 KB as root, a file size limit otherwise.
void SafeWriteTest::fullDisk()
{
  QTemporaryDir home;
  const QString folder = home.filePath("voll");
  QVERIFY(QDir().mkdir(folder));
  const QString file = folder + "/Zisto.conf";
  std::optional<SmallTmpfs> mount;
  std::optional<FileSizeLimit> limit;
  std::string reason = "kein Platz mehr auf dem Gerät";
  if (IsRoot()) {
    mount.emplace(folder, 64);
    if (!mount->Mounted())
      QSKIP(qPrintable(mount->Why()));
    Put(file, OldContent);
  } else {
    Put(file, OldContent);
    // Set after the old content is written, since the limit holds for the files this process
    // writes from now on.
    limit.emplace(16 * 1024);
    reason = "die Datei wird zu groß";
  }
  // 256 KB is four times the 64 KB of the tmpfs and sixteen times the 16 KB limit, so the write is
  // sure to break off midway in both cases.
  const WriteOutcome outcome = Write(file, QByteArray(256 * 1024, 'x'));
  // Lifted before the checks and the second write; as root there is no limit and the reset does
  // nothing.
  limit.reset();
  QVERIFY(!outcome.written);
  QCOMPARE(outcome.reason, reason);
  QCOMPARE(Contents(file), OldContent);
  QCOMPARE(Entries(folder), QStringList{"Zisto.conf"});
  // What fits is written all the same.
  QVERIFY(Write(file, "neu\n").written);
  // On the tmpfs this also shows that the failed write gave its space back.
  QCOMPARE(Contents(file), QByteArray("neu\n"));
}

// "-" is standard output: written as it is, and a reader that has gone
// away is a reason, not a SIGPIPE that ends the program.
void SafeWriteTest::standardOutput()
{
  int pipeFds[2];
  QVERIFY(::pipe(pipeFds) == 0);
  // Qt Test prints its own results to standard output, so the real one is kept here and put back
  // before the first check.
  const int savedOut = ::dup(STDOUT_FILENO);
  ::dup2(pipeFds[1], STDOUT_FILENO);
  const WriteOutcome outcome = Write("-", "Tabelle\n");
  char buffer[16] = {};
  // The 8 bytes written fit into the pipe's buffer, so write and read can follow each other in one
  // thread.
  const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
  ::close(pipeFds[0]);
  // The only reading end is closed now, so writing raises SIGPIPE and fails with EPIPE.
  const WriteOutcome noReader = Write("-", "mehr\n");
  ::dup2(savedOut, STDOUT_FILENO);
  ::close(savedOut);
  ::close(pipeFds[1]);
  QVERIFY(outcome.written);
  QCOMPARE(QByteArray(buffer, int(n)), QByteArray("Tabelle\n"));
  QVERIFY(!noReader.written);
  QCOMPARE(noReader.reason, std::string("die Gegenseite hat die Verbindung geschlossen"));
  // A SIGPIPE that was blocked during the write but not taken away afterwards would still be
  // pending here and end the program once unblocked.
  sigset_t pending;
  sigpending(&pending);
  QVERIFY(!sigismember(&pending, SIGPIPE));
}

void SafeWriteTest::homeFolder_data()
{
  // Separate from the value, because an unset HOME and an empty one would both be an empty
  // QByteArray.
  QTest::addColumn<bool>("set");
  QTest::addColumn<QByteArray>("home");
  QTest::addColumn<bool>("fromEnvironment");
  QTest::newRow("HOME as given") << true << QByteArray("/srv/tank") << true;
  QTest::newRow("HOME unset, as a service starts") << false << QByteArray() << false;
  QTest::newRow("HOME empty") << true << QByteArray() << false;
  QTest::newRow("HOME not absolute") << true << QByteArray("tank") << false;
}

// Without a usable HOME, the window and the command line both take the
// home of the password database, so that both find the same settings.
void SafeWriteTest::homeFolder()
{
  QFETCH(bool, set);
  QFETCH(QByteArray, home);
  QFETCH(bool, fromEnvironment);
  // qgetenv gives an empty array for an unset variable as well, so whether it was set is asked
  // separately, and the restoring below can tell the two apart.
  const QByteArray before = qgetenv("HOME");
  const bool had = qEnvironmentVariableIsSet("HOME");
  if (set)
    qputenv("HOME", home);
  else
    qunsetenv("HOME");
  // The result is only stored here and compared after HOME is back, so a failing check cannot
  // leave a changed environment to the next row.
  const std::string found = HomeFolder();
  if (had)
    qputenv("HOME", before);
  else
    qunsetenv("HOME");
  const passwd* user = getpwuid(getuid());
  QVERIFY(user != nullptr);
  QCOMPARE(QByteArray::fromStdString(found), fromEnvironment ? home : QByteArray(user->pw_dir));
}

// No window is needed, so this main makes only a QCoreApplication and the test runs without a
// display.
QTEST_GUILESS_MAIN(SafeWriteTest)
#include "safe_write_test.moc"
