// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the Tankbuch: what the file is, putting a damaged or foreign one
// aside, the WAL and its checkpoints; and the messages and pieces its
// other files share (tankbuch_internal.h).
#include "tankbuch/tankbuch.h"

#include "tankbuch/schema.h"
#include "tankbuch/tankbuch_internal.h"
#include "tankbuch/tankbuch_path.h"
#include "tankbuch/time_text.h"
#include "text/outside_text.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <optional>
#include <thread>

namespace pegulon {

using namespace tankbuch_internal;

namespace {

// Why the file cannot be written, as the refusal of a change says it: the
// folder, the file, or the WAL's files beside it (made by another user).
std::string WhyNotWritable(const std::string& path)
{
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const auto refused = [](const std::string& file) { return access(file.c_str(), W_OK) != 0 && errno != ENOENT; };
  if (access(folder.c_str(), W_OK) != 0)
    return errno == EROFS ? "das Dateisystem ist nur lesbar"
                          : "der Ordner " + QuotedText(folder) + " ist schreibgeschützt";
  for (const std::string& file : {path, path + "-wal", path + "-shm"})
    if (refused(file))
      return errno == EROFS ? "das Dateisystem ist nur lesbar"
             : file == path ? "die Datei ist schreibgeschützt"
                            : "die Datei " + QuotedText(file) + " ist schreibgeschützt";
  return {};
}

// Why SQLite failed, as a user reads it.
std::string Reason(sqlite3* db, int code)
{
  const int systemError = db != nullptr ? sqlite3_system_errno(db) : 0;
  switch (code & 0xFF) {
  case SQLITE_FULL:
    return "kein Platz mehr auf dem Gerät";
  case SQLITE_READONLY:
    if (const char* file = db != nullptr ? sqlite3_db_filename(db, "main") : nullptr; file != nullptr && *file != 0)
      if (std::string why = WhyNotWritable(file); !why.empty())
        return why;
    return "die Datei ist schreibgeschützt";
  case SQLITE_BUSY:
  case SQLITE_LOCKED:
    return "ein anderes Programm schreibt gerade hinein und ist nicht rechtzeitig fertig geworden";
  case SQLITE_PERM:
  case SQLITE_AUTH:
    return "keine Berechtigung";
  case SQLITE_CORRUPT:
  case SQLITE_NOTADB:
    return "die Datei ist beschädigt";
  case SQLITE_NOMEM:
    return "nicht genug Speicher";
  case SQLITE_CANTOPEN:
  case SQLITE_IOERR:
    if (systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG)
      return "kein Platz mehr auf dem Gerät";
    if (systemError == EROFS)
      return "nur lesbares Dateisystem";
    if (systemError == EACCES || systemError == EPERM)
      return "keine Berechtigung";
    return (code & 0xFF) == SQLITE_CANTOPEN ? "die Datei lässt sich nicht öffnen" : "Ein-/Ausgabefehler";
  default:
    return sqlite3_errstr(code);
  }
}

} // namespace

namespace tankbuch_internal {

std::string WriteFailure(sqlite3* db, int code)
{
  return "Das Tankbuch lässt sich nicht schreiben: " + Reason(db, code) + ". Nichts wurde geändert.";
}

std::string ReadFailure(sqlite3* db, int code)
{
  return "Das Tankbuch lässt sich nicht lesen: " + Reason(db, code) + ".";
}

Saved Failed(std::string error) { return Saved{.saved = false, .id = 0, .error = std::move(error)}; }
Saved Done(std::int64_t id) { return Saved{.saved = true, .id = id, .error = {}}; }

} // namespace tankbuch_internal

namespace {

bool MeansDamaged(int code) { return (code & 0xFF) == SQLITE_CORRUPT || (code & 0xFF) == SQLITE_NOTADB; }

struct Answer {
  int code = SQLITE_OK;
  std::int64_t value = 0;
  std::string text;
};

// The first column of the first row.
Answer Ask(sqlite3* db, const char* sql)
{
  Statement statement(db, sql);
  const int code = statement.Step();
  if (code == SQLITE_ROW)
    return Answer{.code = SQLITE_OK, .value = statement.Integer(0), .text = statement.Text(0)};
  return Answer{.code = code == SQLITE_DONE ? SQLITE_OK : code, .value = 0, .text = {}};
}

// How many of the tables tanks, readings and deliveries the file has, looked
// up in the schema SQLite reads anyway rather than by a query of its own.
Answer CountOurTables(sqlite3* db)
{
  Answer answer;
  for (const char* table : {"tanks", "readings", "deliveries"}) {
    const int code =
        sqlite3_table_column_metadata(db, "main", table, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (code == SQLITE_OK)
      ++answer.value;
    else if (code != SQLITE_ERROR) // SQLITE_ERROR: no such table
      return Answer{.code = code, .value = 0, .text = {}};
  }
  return answer;
}

enum class Verdict { Usable, Damaged, Foreign, Unusable };

struct Examined {
  sqlite3* db = nullptr; // open when Usable
  Verdict verdict = Verdict::Unusable;
  std::string error;
  bool readOnly = false;
  std::string readOnlyReason; // German, why a read-only file cannot be written
};

Examined Unusable(sqlite3* db, std::string error)
{
  sqlite3_close(db);
  return Examined{
      .db = nullptr, .verdict = Verdict::Unusable, .error = std::move(error), .readOnly = false, .readOnlyReason = {}};
}

Examined Judged(sqlite3* db, Verdict verdict)
{
  sqlite3_close(db);
  return Examined{.db = nullptr, .verdict = verdict, .error = {}, .readOnly = false, .readOnlyReason = {}};
}

// WAL lets the window read while a cron job writes. Switching needs a moment
// alone with the file, which a busy handler does not wait for: try again.
int UseWriteAheadLog(sqlite3* db)
{
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(Tankbuch::BusyTimeoutMilliseconds);
  for (;;) {
    const Answer mode = Ask(db, "PRAGMA journal_mode = WAL");
    if (mode.code == SQLITE_OK && mode.text == "wal")
      return SQLITE_OK;
    if ((mode.code & 0xFF) != SQLITE_BUSY && (mode.code & 0xFF) != SQLITE_LOCKED && mode.code != SQLITE_OK)
      return mode.code;
    if (std::chrono::steady_clock::now() > giveUp)
      return mode.code == SQLITE_OK ? SQLITE_BUSY : mode.code;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Brings an empty or older file to the current tables, under the write lock,
// looking again once it holds the lock: another process may have been first.
Examined Prepare(sqlite3* db, const std::string& path, bool readOnly, std::int64_t version)
{
  if (version == TankbuchSchemaVersion)
    return Examined{.db = db, .verdict = Verdict::Usable, .error = {}, .readOnly = readOnly, .readOnlyReason = {}};
  if (readOnly)
    return Unusable(db,
                    "Das Tankbuch " + QuotedText(path) + " ist schreibgeschützt und kann nicht eingerichtet werden.");
  if (const int code = Execute(db, "BEGIN IMMEDIATE"); code != SQLITE_OK)
    return Unusable(db,
                    "Das Tankbuch " + QuotedText(path) + " kann nicht eingerichtet werden: " + Reason(db, code) + ".");
  const Answer application = Ask(db, "PRAGMA application_id");
  const Answer current = Ask(db, "PRAGMA user_version");
  const Answer objects = Ask(db, "SELECT count(*) FROM sqlite_master");
  int code = application.code != SQLITE_OK ? application.code : current.code != SQLITE_OK ? current.code : objects.code;
  const bool ours = application.value == TankbuchApplicationId;
  if (code == SQLITE_OK && !ours && objects.value != 0) {
    Execute(db, "ROLLBACK");
    return Judged(db, Verdict::Foreign);
  }
  if (code == SQLITE_OK && current.value < TankbuchSchemaVersion)
    code = MigrateSchema(db, ours ? static_cast<int>(current.value) : 0);
  if (code == SQLITE_OK)
    code = Execute(db, "COMMIT");
  if (code != SQLITE_OK) {
    Execute(db, "ROLLBACK");
    return Unusable(db,
                    "Das Tankbuch " + QuotedText(path) + " kann nicht eingerichtet werden: " + Reason(db, code) + ".");
  }
  return Examined{.db = db, .verdict = Verdict::Usable, .error = {}, .readOnly = readOnly, .readOnlyReason = {}};
}

std::string ImmutableUri(const std::string& path)
{
  std::string uri = "file:";
  for (const char c : path) {
    if (c == '?' || c == '#' || c == '%') {
      static constexpr char hex[] = "0123456789ABCDEF";
      uri += '%';
      uri += hex[static_cast<unsigned char>(c) >> 4];
      uri += hex[static_cast<unsigned char>(c) & 0xF];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

// Whether a first read failed because the WAL's shared-memory file cannot
// be made or grown: a folder or medium that cannot be written, or a full
// disk. Then no one can write the file either.
bool CannotShareWal(sqlite3* db, int code)
{
  switch (code & 0xFF) {
  case SQLITE_CANTOPEN:
  case SQLITE_READONLY:
  case SQLITE_FULL:
    return true;
  case SQLITE_IOERR: {
    const int error = sqlite3_system_errno(db);
    return error == ENOSPC || error == EDQUOT || error == EROFS || error == EACCES || error == EPERM;
  }
  default:
    return false;
  }
}

bool WalIsEmpty(const std::string& path)
{
  struct stat wal {};
  return lstat((path + "-wal").c_str(), &wal) != 0 ? errno == ENOENT : wal.st_size == 0;
}

// SQLite leaves the few bytes it could write of a shared-memory file it
// failed to make (a full disk); a whole one is at least 32 KB. Only one this
// call made is removed, so that no other program's file goes.
void RemoveStrayShm(const std::string& path, bool existedBefore)
{
  const std::string shm = path + "-shm";
  struct stat info {};
  if (!existedBefore && lstat(shm.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size < 32768)
    unlink(shm.c_str());
}

// SQLite writes whole pages, the smallest 512 bytes: a shorter file that is
// not empty was never one of its databases, yet SQLite takes it for an empty
// one and writes a new database over it. (A longer file without a database's
// header may be one caught in the middle of a checkpoint, which SQLite itself
// tells apart.)
constexpr off_t SmallestDatabasePage = 512;

Examined Examine(const std::string& path, Tankbuch::Use use)
{
  struct stat status {};
  const bool exists = stat(path.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode))
    return Unusable(nullptr, QuotedText(path) + " ist keine gewöhnliche Datei und kann kein Tankbuch sein.");
  if (exists && status.st_size > 0 && status.st_size < SmallestDatabasePage)
    return Judged(nullptr, Verdict::Damaged);
  struct stat shm {};
  const bool shmExisted = lstat((path + "-shm").c_str(), &shm) == 0;
  sqlite3* db = nullptr;
  if (const int code = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
      code != SQLITE_OK) {
    const std::string reason = Reason(db, code);
    return Unusable(db, "Das Tankbuch " + QuotedText(path) + " lässt sich nicht öffnen: " + reason + ".");
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, Tankbuch::BusyTimeoutMilliseconds);
  bool readOnly = sqlite3_db_readonly(db, "main") == 1;
  std::string readOnlyReason = readOnly ? Reason(db, SQLITE_READONLY) : std::string();
  // One read transaction for everything that decides what the file is:
  // another process creating the tables commits them together with the
  // file's kind, and between two separate reads the file would look foreign.
  Execute(db, "BEGIN");
  Answer application = Ask(db, "PRAGMA application_id");
  if (exists && CannotShareWal(db, application.code) && WalIsEmpty(path)) {
    // A WAL file on a read-only medium, in a folder the user may not write
    // or on a full disk: the shared-memory file beside it cannot be made.
    // Nobody can change the file then, and no WAL holds anything beyond it,
    // so it may be read as it lies.
    readOnlyReason = WhyNotWritable(path);
    if (readOnlyReason.empty())
      readOnlyReason = Reason(db, application.code);
    sqlite3_close(db);
    db = nullptr;
    RemoveStrayShm(path, shmExisted);
    if (sqlite3_open_v2(ImmutableUri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
      return Unusable(db, "Das Tankbuch " + QuotedText(path) +
                              " lässt sich nicht öffnen: " + Reason(db, SQLITE_CANTOPEN) + ".");
    sqlite3_extended_result_codes(db, 1);
    readOnly = true;
    Execute(db, "BEGIN");
    application = Ask(db, "PRAGMA application_id");
  }
  const Answer version = Ask(db, "PRAGMA user_version");
  // Whether a file of another program holds anything matters only where it
  // is not ours; ours is looked at table by table below.
  const bool ours = application.code == SQLITE_OK && application.value == TankbuchApplicationId;
  const Answer objects = ours ? Answer{} : Ask(db, "SELECT count(*) FROM sqlite_master");
  for (const Answer* answer : std::initializer_list<const Answer*>{&application, &version, &objects}) {
    if (MeansDamaged(answer->code))
      return Judged(db, Verdict::Damaged);
    if (answer->code != SQLITE_OK)
      return Unusable(db, "Das Tankbuch " + QuotedText(path) + " lässt sich nicht lesen: " + Reason(db, answer->code) +
                              ".");
  }
  if (ours) {
    if (version.value > TankbuchSchemaVersion)
      return Unusable(db, "Das Tankbuch " + QuotedText(path) +
                              " stammt von einer neueren Pegulon-Version und bleibt unverändert; "
                              "diese Version kann es nicht lesen.");
    // quick_check finds what a crash or a stray write leaves behind in a
    // fraction of integrity_check's time, which also compares every index.
    // A damaged page the header check misses makes that call fail with
    // SQLITE_CORRUPT, and the next full check puts the file aside.
    const Answer check = use == Tankbuch::Use::WholeLog ? Ask(db, "PRAGMA quick_check")
                                                        : Answer{.code = SQLITE_OK, .value = 0, .text = "ok"};
    if (MeansDamaged(check.code) || (check.code == SQLITE_OK && check.text != "ok"))
      return Judged(db, Verdict::Damaged);
    if (check.code != SQLITE_OK)
      return Unusable(db,
                      "Das Tankbuch " + QuotedText(path) + " lässt sich nicht lesen: " + Reason(db, check.code) + ".");
    const Answer tables = CountOurTables(db);
    if (MeansDamaged(tables.code) || (tables.code == SQLITE_OK && version.value >= 1 && tables.value != 3))
      return Judged(db, Verdict::Damaged);
    if (tables.code != SQLITE_OK) // busy or failing disk: no reason to put the file aside
      return Unusable(db,
                      "Das Tankbuch " + QuotedText(path) + " lässt sich nicht lesen: " + Reason(db, tables.code) + ".");
  } else if (objects.value != 0) {
    return Judged(db, Verdict::Foreign);
  }
  Execute(db, "COMMIT");
  if (!readOnly) {
    if (const int code = UseWriteAheadLog(db); code != SQLITE_OK)
      return MeansDamaged(code) ? Judged(db, Verdict::Damaged)
                                : Unusable(db, "Das Tankbuch " + QuotedText(path) +
                                                   " lässt sich nicht öffnen: " + Reason(db, code) + ".");
  }
  Examined prepared = Prepare(db, path, readOnly, version.value);
  if (prepared.verdict != Verdict::Usable)
    return prepared;
  prepared.readOnlyReason = readOnlyReason;
  // FULL: a change reported as saved survives a power cut, not just a crash.
  Execute(prepared.db, "PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON; PRAGMA journal_size_limit = 1048576;");
  // The WAL file stays when the last connection closes: a cron job's one
  // reading then syncs blocks of a file that exists instead of creating,
  // syncing and deleting a new one.
  int persist = 1;
  sqlite3_file_control(prepared.db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  // A checkpoint at every close would triple the syncs of one reading; the
  // synced WAL keeps it as safely. The destructor checkpoints once a few
  // dozen pages have gathered.
  if (use == Tankbuch::Use::OneChange)
    sqlite3_db_config(prepared.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  return prepared;
}

bool Exists(const std::string& path)
{
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

// Renames the file and its SQLite companions to one dated name beside it; the
// WAL must go with it, or the new file would take it for its own.
std::string SetAside(const std::string& path, const char* label, std::string& error)
{
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  std::array<char, 32> stamp{};
  std::strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%S", &parts);
  const std::string base = path + "." + label + "-" + stamp.data();
  std::string target = base;
  for (int n = 2; Exists(target); ++n)
    target = base + "-" + std::to_string(n);
  if (std::rename(path.c_str(), target.c_str()) != 0) {
    error = "Das Tankbuch " + QuotedText(path) + " ist unbrauchbar und kann nicht beiseitegelegt werden (" +
            (errno == EACCES || errno == EPERM ? std::string("keine Berechtigung")
                                               : std::string("Fehler beim Umbenennen")) +
            "); es bleibt unverändert.";
    return {};
  }
  for (const char* companion : {"-wal", "-shm", "-journal"})
    if (Exists(path + companion))
      std::rename((path + companion).c_str(), (target + companion).c_str());
  return target;
}

} // namespace

namespace {

OpenOutcome NotOpened(std::string error)
{
  return OpenOutcome{.book = nullptr, .error = std::move(error), .notice = {}, .setAsidePath = {}, .unfit = false};
}

} // namespace

OpenOutcome Tankbuch::Open(const std::string& path, Use use, Unfit unfit)
{
  if (path.empty())
    return NotOpened("Es gibt keinen Ordner für das Tankbuch: weder XDG_DATA_HOME noch HOME ist gesetzt.");
  if (std::string error = MakeFolderFor(path); !error.empty())
    return NotOpened(std::move(error));
  Examined examined = Examine(path, use);
  OpenOutcome outcome;
  // Looked at twice before it is moved: a file is put aside only for what it
  // is, never for a moment in another process's work on it.
  if (examined.verdict == Verdict::Damaged || examined.verdict == Verdict::Foreign) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const Verdict first = examined.verdict;
    examined = Examine(path, use);
    if (examined.verdict != first && examined.verdict != Verdict::Usable)
      examined = Examined{.db = nullptr,
                          .verdict = Verdict::Unusable,
                          .error = "Das Tankbuch " + QuotedText(path) +
                                   " lässt sich gerade nicht lesen; bitte noch einmal versuchen.",
                          .readOnly = false,
                          .readOnlyReason = {}};
  }
  if ((examined.verdict == Verdict::Damaged || examined.verdict == Verdict::Foreign) && unfit == Unfit::Refuse) {
    OpenOutcome refused =
        NotOpened("Die Datei " + QuotedText(path) + " " +
                  (examined.verdict == Verdict::Damaged ? "ist beschädigt oder kein Tankbuch"
                                                        : "ist eine fremde Datenbank und kein Tankbuch") +
                  " und bleibt unverändert.");
    refused.unfit = true;
    return refused;
  }
  if (examined.verdict == Verdict::Damaged || examined.verdict == Verdict::Foreign) {
    const bool damaged = examined.verdict == Verdict::Damaged;
    std::string error;
    const std::string target = SetAside(path, damaged ? "beschaedigt" : "fremd", error);
    if (target.empty())
      return NotOpened(std::move(error));
    outcome.setAsidePath = target;
    outcome.notice = "Die Datei " + QuotedText(path) + " " +
                     (damaged ? "ist beschädigt" : "ist eine fremde Datenbank und kein Tankbuch") +
                     ". Sie wurde unverändert als " + QuotedText(target) +
                     " beiseitegelegt; ein neues Tankbuch ist angelegt.";
    examined = Examine(path, use);
  }
  if (examined.verdict != Verdict::Usable) {
    outcome.error =
        examined.error.empty() ? "Das Tankbuch " + QuotedText(path) + " lässt sich nicht anlegen." : examined.error;
    return outcome;
  }
  outcome.book.reset(new Tankbuch(examined.db, path, examined.readOnly, use));
  outcome.book->readOnlyReason_ = examined.readOnlyReason;
  return outcome;
}

Fetched<bool> Tankbuch::PassesQuickCheck()
{
  const Answer check = Ask(db_, "PRAGMA quick_check");
  if (MeansDamaged(check.code) || (check.code == SQLITE_OK && check.text != "ok"))
    return {.value = false, .error = {}};
  if (check.code != SQLITE_OK)
    return Fetched<bool>::Failed("Das Tankbuch " + QuotedText(path_) +
                                 " lässt sich nicht lesen: " + Reason(db_, check.code) + ".");
  return {.value = true, .error = {}};
}

Tankbuch::Tankbuch(sqlite3* db, std::string path, bool readOnly, Use use)
    : db_(db), path_(std::move(path)), readOnly_(readOnly), use_(use)
{
  if (use_ == Use::OneChange) // in place of the automatic checkpoint: see the destructor
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3* db, const char* name, int pages) {
          static_cast<Tankbuch*>(self)->walPages_ = pages;
          // A writer that stays open (the bridge, a stream of readings) has
          // no close to wait for: past SQLite's own mark the pages go into
          // the database, and the next commit starts the WAL afresh.
          if (pages >= OpenWriterCheckpointPages)
            sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
          return SQLITE_OK;
        },
        this);
}

Tankbuch::~Tankbuch()
{
  // A new process finds the WAL's pages by reading all of them (its
  // recovery), and forgets how many were copied already, so a WAL that is
  // not emptied at some close only grows. Once it holds a few dozen pages,
  // they go into the database, and the last connection to close empties
  // the file; with the window open, the next writer starts the WAL afresh.
  if (use_ == Use::OneChange && walPages_ >= OneChangeCheckpointPages) {
    sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  }
  sqlite3_close(db_);
}

namespace tankbuch_internal {

std::optional<Saved> AtTakenTime(sqlite3* db, const SameTime& there, int found, std::int64_t time, const char* entry)
{
  if (found != SQLITE_OK)
    return Failed(WriteFailure(db, found));
  if (there.id == 0)
    return std::nullopt;
  if (there.sameValue)
    return Saved{.saved = true, .id = there.id, .error = {}, .alreadyThere = true};
  return Failed("Am " + LocalDateTimeText(time) + " ist schon " + entry + " eingetragen (" + there.value +
                "); eine zweite zur selben Zeit wird nicht eingetragen.");
}

Saved DeleteEntry(sqlite3* db, const char* table, std::int64_t id, const char* gone)
{
  Statement erase(db, std::string("DELETE FROM ") + table + " WHERE id = ?1");
  erase.Bind(1, id);
  if (const int code = erase.Step(); code != SQLITE_DONE)
    return Failed(WriteFailure(db, code));
  if (sqlite3_changes(db) == 0)
    return Failed(gone);
  return Done(id);
}

} // namespace tankbuch_internal

namespace {

// The tank an entry belongs to; 0 when the entry is gone.
std::int64_t OwnerOf(sqlite3* db, const char* table, std::int64_t entryId, int& code)
{
  Statement query(db, std::string("SELECT tank_id FROM ") + table + " WHERE id = ?1");
  query.Bind(1, entryId);
  code = query.Step();
  if (code == SQLITE_ROW) {
    code = SQLITE_OK;
    return query.Integer(0);
  }
  if (code == SQLITE_DONE)
    code = SQLITE_OK;
  return 0;
}

} // namespace

Fetched<TankRecord> Tankbuch::OwnerTank(const char* table, std::int64_t entryId, const char* gone)
{
  int code = SQLITE_OK;
  const std::int64_t tankId = OwnerOf(db_, table, entryId, code);
  if (code != SQLITE_OK)
    return Fetched<TankRecord>::Failed(WriteFailure(db_, code));
  if (tankId == 0)
    return Fetched<TankRecord>::Failed(gone);
  return TankById(tankId);
}

} // namespace pegulon
