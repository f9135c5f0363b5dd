// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/tankbuch.h"

#include "tankbuch/degree_days.h"
#include "tankbuch/entry_checks.h"
#include "tankbuch/report_numbers.h"
#include "tankbuch/schema.h"
#include "tankbuch/sqlite_statement.h"
#include "tankbuch/tankbuch_path.h"
#include "tankbuch/time_text.h"
#include "tankbuch/topic_id.h"
#include "text/outside_text.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <optional>
#include <thread>

namespace pegulon {

namespace {

using sqlite::Execute;
using sqlite::Statement;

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

std::string WriteFailure(sqlite3* db, int code)
{
  return "Das Tankbuch lässt sich nicht schreiben: " + Reason(db, code) + ". Nichts wurde geändert.";
}

std::string ReadFailure(sqlite3* db, int code)
{
  return "Das Tankbuch lässt sich nicht lesen: " + Reason(db, code) + ".";
}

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

// The version of a maker's chart with its rows; nothing where it is gone
// (code SQLITE_OK) or cannot be read (code says why).
std::optional<StoredChart> ChartById(sqlite3* db, std::int64_t chartId, int& code)
{
  Statement version(db, "SELECT source, tank_count FROM tank_charts WHERE id = ?1");
  version.Bind(1, chartId);
  code = version.Step();
  if (code == SQLITE_DONE)
    code = SQLITE_OK;
  if (code != SQLITE_ROW)
    return std::nullopt;
  StoredChart stored{.id = chartId,
                     .source = version.Text(0),
                     .chart = {},
                     .count = static_cast<int>(std::clamp<std::int64_t>(version.Integer(1), 0, MaxTankCount + 1))};
  Statement rows(db, "SELECT height_cm, litres FROM tank_chart_rows WHERE chart_id = ?1 ORDER BY height_cm");
  rows.Bind(1, chartId);
  while ((code = rows.Step()) == SQLITE_ROW)
    stored.chart.rows.push_back({.height = rows.Real(0), .litres = rows.Real(1)});
  if (code != SQLITE_DONE)
    return std::nullopt;
  code = SQLITE_OK;
  return stored;
}

std::optional<TankRecord> TankFromRow(sqlite3* db, const Statement& row, std::string& error)
{
  const std::string endsName = row.Text(4);
  const EndsParse ends = EndsFromName(endsName);
  const std::string formName = row.Text(10);
  const std::optional<TankForm> form = FormFromName(formName);
  TankRecord tank{
      .id = row.Integer(0),
      .name = row.Text(1),
      .shape = TankShape{.form = form.value_or(TankForm::Lying),
                         .diameter = row.Real(2),
                         .length = row.Real(3),
                         .ends = ends.ends.value_or(FlatEnds),
                         .count = static_cast<int>(std::clamp<std::int64_t>(row.Integer(11), 0, MaxTankCount + 1))},
      .reserveLitres = row.OptionalReal(5),
      .energyKwhPerLitre = row.OptionalReal(6),
      .forecast = ForecastSettings{.use = UseFromName(row.Text(7)).value_or(TankUse::Heating),
                                   .hotWaterPercent = row.Real(8),
                                   .leadTimeDays = static_cast<int>(row.Integer(9))}};
  tank.topicId = row.Text(13);
  if (!UseFromName(row.Text(7))) {
    error = "Der Tank " + QuotedText(tank.name) + " hat im Tankbuch eine unbekannte Nutzung " +
            QuotedText(row.Text(7)) + ".";
    return std::nullopt;
  }
  if (!ends.ends) {
    error = "Der Tank " + QuotedText(tank.name) + " hat im Tankbuch unbekannte Böden " + QuotedText(endsName) + ".";
    return std::nullopt;
  }
  if (!form) {
    error = "Der Tank " + QuotedText(tank.name) + " hat im Tankbuch eine unbekannte Form " + QuotedText(formName) + ".";
    return std::nullopt;
  }
  if (const std::int64_t chartId = row.Integer(12); chartId != 0) {
    int code = SQLITE_OK;
    tank.chart = ChartById(db, chartId, code);
    if (!tank.chart) {
      error = code != SQLITE_OK ? ReadFailure(db, code)
                                : "Der Tank " + QuotedText(tank.name) + " hat im Tankbuch keine Peiltabelle mehr.";
      return std::nullopt;
    }
  }
  const std::string wrong = CheckTank(TankInput{.name = tank.name,
                                                .shape = tank.shape,
                                                .reserveLitres = tank.reserveLitres,
                                                .energyKwhPerLitre = tank.energyKwhPerLitre,
                                                .forecast = tank.forecast,
                                                .chart = tank.chart});
  if (!wrong.empty()) {
    error = "Der Tank " + QuotedText(tank.name) + " ist im Tankbuch ungültig gespeichert: " + wrong;
    return std::nullopt;
  }
  return tank;
}

constexpr const char* TankColumns =
    "SELECT id, name, diameter_m, length_m, ends, reserve_l, energy_kwh_per_l, tank_use, hot_water_percent, "
    "lead_time_days, form, tank_count, chart_id, topic_id FROM tanks ";

Saved Failed(std::string error) { return Saved{.saved = false, .id = 0, .error = std::move(error)}; }
Saved Done(std::int64_t id) { return Saved{.saved = true, .id = id, .error = {}}; }

// A tank of the maker's chart keeps no measures of its own.
void BindTank(Statement& statement, const TankInput& tank)
{
  const bool measured = !tank.chart;
  statement.Bind(1, measured ? tank.shape.diameter : 0.0);
  statement.Bind(2, measured ? tank.shape.length : 0.0);
  statement.Bind(3, EndsName(measured ? tank.shape.ends : FlatEnds));
  statement.Bind(4, tank.reserveLitres);
  statement.Bind(5, tank.energyKwhPerLitre);
  statement.Bind(6, tank.name);
  statement.Bind(7, std::string(UseName(tank.forecast.use)));
  statement.Bind(8, tank.forecast.hotWaterPercent);
  statement.Bind(9, std::int64_t{tank.forecast.leadTimeDays});
  statement.Bind(10, FormName(measured ? tank.shape.form : TankForm::Lying));
  statement.Bind(11, std::int64_t{tank.shape.count});
}

ReadingInput CleanReading(ReadingInput reading)
{
  reading.note = OneLineNote(reading.note);
  return reading;
}

DeliveryInput CleanDelivery(DeliveryInput delivery)
{
  delivery.note = OneLineNote(delivery.note);
  return delivery;
}

} // namespace

namespace {

OpenOutcome NotOpened(std::string error)
{
  return OpenOutcome{.book = nullptr, .error = std::move(error), .notice = {}, .setAsidePath = {}};
}

} // namespace

OpenOutcome Tankbuch::Open(const std::string& path, Use use)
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

template <class Work> Saved Tankbuch::Change(Work work)
{
  if (readOnly_)
    return Failed("Das Tankbuch " + QuotedText(path_) + " lässt sich nicht schreiben: " +
                  (readOnlyReason_.empty() ? std::string("die Datei ist schreibgeschützt") : readOnlyReason_) +
                  ". Nichts wurde geändert.");
  if (const int code = Execute(db_, "BEGIN IMMEDIATE"); code != SQLITE_OK)
    return Failed(WriteFailure(db_, code));
  Saved result = work();
  if (result.saved) {
    if (const int code = Execute(db_, "COMMIT"); code != SQLITE_OK)
      result = Failed(WriteFailure(db_, code));
  }
  if (!result.saved && sqlite3_get_autocommit(db_) == 0)
    Execute(db_, "ROLLBACK");
  return result;
}

namespace {

// The tank's current version of its chart where it has one: 0 for none.
std::int64_t CurrentChartId(sqlite3* db, std::int64_t tankId, int& code)
{
  Statement query(db, "SELECT chart_id FROM tanks WHERE id = ?1");
  query.Bind(1, tankId);
  code = query.Step();
  if (code != SQLITE_ROW)
    return 0;
  code = SQLITE_OK;
  return query.Integer(0);
}

bool SameRows(const chart::MakerChart& a, const chart::MakerChart& b)
{
  if (a.rows.size() != b.rows.size())
    return false;
  for (std::size_t i = 0; i < a.rows.size(); ++i)
    if (a.rows[i].height != b.rows[i].height || a.rows[i].litres != b.rows[i].litres)
      return false;
  return true;
}

// The version of the chart the tank is to have: its current one where the
// rows and the count are the same, else a new one. SQLITE_OK or the error.
int KeepChart(sqlite3* db, std::int64_t tankId, const std::optional<StoredChart>& chart)
{
  int code = SQLITE_OK;
  const std::int64_t currentId = CurrentChartId(db, tankId, code);
  if (code != SQLITE_OK)
    return code;
  std::optional<std::int64_t> keep;
  if (chart && currentId != 0) {
    const std::optional<StoredChart> current = ChartById(db, currentId, code);
    if (!current && code != SQLITE_OK)
      return code;
    if (current && current->count == chart->count && SameRows(current->chart, chart->chart))
      keep = currentId;
  }
  if (chart && !keep) {
    Statement version(db, "INSERT INTO tank_charts (tank_id, source, tank_count) VALUES (?1, ?2, ?3)");
    version.Bind(1, tankId);
    version.Bind(2, chart->source);
    version.Bind(3, std::int64_t{chart->count});
    if (code = version.Step(); code != SQLITE_DONE)
      return code;
    keep = sqlite3_last_insert_rowid(db);
    Statement row(db, "INSERT INTO tank_chart_rows (chart_id, height_cm, litres) VALUES (?1, ?2, ?3)");
    for (const chart::MakerRow& each : chart->chart.rows) {
      row.Reset();
      row.Bind(1, *keep);
      row.Bind(2, each.height);
      row.Bind(3, each.litres);
      if (code = row.Step(); code != SQLITE_DONE)
        return code;
    }
  }
  Statement update(db, "UPDATE tanks SET chart_id = ?1 WHERE id = ?2");
  update.Bind(1, keep);
  update.Bind(2, tankId);
  code = update.Step();
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

} // namespace

Saved Tankbuch::SaveTank(const TankInput& tank)
{
  if (std::string wrong = CheckTank(tank); !wrong.empty())
    return Failed(std::move(wrong));
  return Change([&]() {
    Statement update(db_, "UPDATE tanks SET diameter_m = ?1, length_m = ?2, ends = ?3, reserve_l = ?4, "
                          "energy_kwh_per_l = ?5, tank_use = ?7, hot_water_percent = ?8, lead_time_days = ?9, "
                          "form = ?10, tank_count = ?11 WHERE name = ?6");
    BindTank(update, tank);
    if (const int code = update.Step(); code != SQLITE_DONE)
      return Failed(WriteFailure(db_, code));
    std::int64_t id = 0;
    if (sqlite3_changes(db_) == 0) {
      // Two tanks on one topic would take turns in each other's state.
      const std::string topicId = TopicId(tank.name);
      Statement same(db_, "SELECT name FROM tanks WHERE topic_id = ?1");
      same.Bind(1, topicId);
      if (const int code = same.Step(); code == SQLITE_ROW)
        return Failed("Der Tank " + QuotedText(tank.name) + " bekäme für MQTT und Home Assistant dieselbe Kennung " +
                      QuotedText(topicId) + " wie der Tank " + QuotedText(same.Text(0)) +
                      "; bitte einen anderen Namen wählen.");
      else if (code != SQLITE_DONE)
        return Failed(WriteFailure(db_, code));
      Statement insert(db_, "INSERT INTO tanks (diameter_m, length_m, ends, reserve_l, energy_kwh_per_l, name, "
                            "tank_use, hot_water_percent, lead_time_days, form, tank_count, topic_id) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
      BindTank(insert, tank);
      insert.Bind(12, topicId);
      if (const int code = insert.Step(); code != SQLITE_DONE)
        return Failed(WriteFailure(db_, code));
      id = sqlite3_last_insert_rowid(db_);
    } else {
      Statement find(db_, "SELECT id FROM tanks WHERE name = ?1");
      find.Bind(1, tank.name);
      if (const int code = find.Step(); code != SQLITE_ROW)
        return Failed(WriteFailure(db_, code));
      id = find.Integer(0);
    }
    if (const int code = KeepChart(db_, id, tank.chart); code != SQLITE_OK)
      return Failed(WriteFailure(db_, code));
    return Done(id);
  });
}

std::int64_t Tankbuch::OthersChanges()
{
  Statement query(db_, "PRAGMA data_version");
  return query.Step() == SQLITE_ROW ? query.Integer(0) : -1;
}

Fetched<std::vector<TankRecord>> Tankbuch::Tanks()
{
  Statement query(db_, std::string(TankColumns) + "ORDER BY id");
  std::vector<TankRecord> tanks;
  int code = SQLITE_OK;
  while ((code = query.Step()) == SQLITE_ROW) {
    std::string error;
    std::optional<TankRecord> tank = TankFromRow(db_, query, error);
    if (!tank)
      return Fetched<std::vector<TankRecord>>::Failed(error);
    tanks.push_back(std::move(*tank));
  }
  if (code != SQLITE_DONE)
    return Fetched<std::vector<TankRecord>>::Failed(ReadFailure(db_, code));
  return {.value = std::move(tanks), .error = {}};
}

Fetched<TankRecord> Tankbuch::FindTank(std::string_view name)
{
  Statement query(db_, std::string(TankColumns) + (name.empty() ? "ORDER BY id LIMIT 1" : "WHERE name = ?1"));
  if (!name.empty())
    query.Bind(1, name);
  const int code = query.Step();
  if (code == SQLITE_DONE)
    return Fetched<TankRecord>::Failed(name.empty() ? std::string("Im Tankbuch ist noch kein Tank angelegt.")
                                                    : "Im Tankbuch gibt es keinen Tank " + QuotedText(name) + ".");
  if (code != SQLITE_ROW)
    return Fetched<TankRecord>::Failed(ReadFailure(db_, code));
  std::string error;
  std::optional<TankRecord> tank = TankFromRow(db_, query, error);
  if (!tank)
    return Fetched<TankRecord>::Failed(error);
  return {.value = std::move(tank), .error = {}};
}

Fetched<TankRecord> Tankbuch::TankById(std::int64_t tankId)
{
  Statement query(db_, std::string(TankColumns) + "WHERE id = ?1");
  query.Bind(1, tankId);
  const int code = query.Step();
  if (code == SQLITE_DONE)
    return Fetched<TankRecord>::Failed("Diesen Tank gibt es im Tankbuch nicht mehr.");
  if (code != SQLITE_ROW)
    return Fetched<TankRecord>::Failed(ReadFailure(db_, code));
  std::string error;
  std::optional<TankRecord> tank = TankFromRow(db_, query, error);
  if (!tank)
    return Fetched<TankRecord>::Failed(error);
  return {.value = std::move(tank), .error = {}};
}

namespace {

// A reading keeps the version of the maker's chart it was entered with.
int InsertReading(sqlite3* db, const TankRecord& tank, const ReadingInput& reading)
{
  Statement insert(db, "INSERT INTO readings (tank_id, time_utc, height_cm, from_top, note, chart_id) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  insert.Bind(1, tank.id);
  insert.Bind(6, tank.chart ? std::optional<std::int64_t>(tank.chart->id) : std::nullopt);
  insert.Bind(2, reading.timeUtc);
  insert.Bind(3, reading.heightCm);
  insert.Bind(4, std::int64_t{reading.fromTop ? 1 : 0});
  insert.Bind(5, reading.note);
  const int code = insert.Step();
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

int InsertDelivery(sqlite3* db, std::int64_t tankId, const DeliveryInput& delivery)
{
  Statement insert(db, "INSERT INTO deliveries (tank_id, time_utc, litres, price_per_100_l, note) "
                       "VALUES (?1, ?2, ?3, ?4, ?5)");
  insert.Bind(1, tankId);
  insert.Bind(2, delivery.timeUtc);
  insert.Bind(3, delivery.litres);
  insert.Bind(4, delivery.pricePer100Litres);
  insert.Bind(5, delivery.note);
  const int code = insert.Step();
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

// An entry of the tank at exactly that time, which a second one may not
// stand beside: the same value is the first one sent again, another is
// refused. Returns the entry's id, 0 for none.
struct SameTime {
  std::int64_t id = 0;
  bool sameValue = false;
  std::string value; // how the entry there reads, for the refusal
};

SameTime ReadingAtTime(sqlite3* db, std::int64_t tankId, const ReadingInput& reading, int& code)
{
  Statement query(db, "SELECT id, height_cm, from_top FROM readings WHERE tank_id = ?1 AND time_utc = ?2 LIMIT 1");
  query.Bind(1, tankId);
  query.Bind(2, reading.timeUtc);
  code = query.Step();
  if (code != SQLITE_ROW) {
    code = code == SQLITE_DONE ? SQLITE_OK : code;
    return {};
  }
  code = SQLITE_OK;
  const double height = query.Real(1);
  const bool fromTop = query.Integer(2) != 0;
  return {.id = query.Integer(0),
          .sameValue = height == reading.heightCm && fromTop == reading.fromTop,
          .value = (fromTop ? "Abstand von oben " : "Füllhöhe ") + FullText(height) + " cm"};
}

SameTime DeliveryAtTime(sqlite3* db, std::int64_t tankId, const DeliveryInput& delivery, int& code)
{
  Statement query(db,
                  "SELECT id, litres, price_per_100_l FROM deliveries WHERE tank_id = ?1 AND time_utc = ?2 LIMIT 1");
  query.Bind(1, tankId);
  query.Bind(2, delivery.timeUtc);
  code = query.Step();
  if (code != SQLITE_ROW) {
    code = code == SQLITE_DONE ? SQLITE_OK : code;
    return {};
  }
  code = SQLITE_OK;
  const double litres = query.Real(1);
  const std::optional<double> price = query.OptionalReal(2);
  return {.id = query.Integer(0),
          .sameValue = litres == delivery.litres && price == delivery.pricePer100Litres,
          .value = FullText(litres) + " l"};
}

// What an entry sent for a time that holds one comes to: the one stored,
// sent again, is stored already; another value is refused. Nothing where
// the time is free. entry names the kind: "eine Peilung".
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

Saved Tankbuch::AddReading(std::int64_t tankId, const ReadingInput& reading, std::int64_t now)
{
  const ReadingInput clean = CleanReading(reading);
  return Change([&]() {
    const Fetched<TankRecord> tank = TankById(tankId);
    if (!tank)
      return Failed(tank.error);
    if (std::string wrong = CheckReading(clean, *tank.value, now); !wrong.empty())
      return Failed(std::move(wrong));
    int found = SQLITE_OK;
    const SameTime there = ReadingAtTime(db_, tankId, clean, found);
    if (std::optional<Saved> taken = AtTakenTime(db_, there, found, clean.timeUtc, "eine Peilung"))
      return *taken;
    if (const int code = InsertReading(db_, *tank.value, clean); code != SQLITE_OK)
      return Failed(WriteFailure(db_, code));
    return Done(sqlite3_last_insert_rowid(db_));
  });
}

Saved Tankbuch::ChangeReading(std::int64_t readingId, const ReadingInput& reading, std::int64_t now)
{
  const ReadingInput clean = CleanReading(reading);
  return Change([&]() {
    Fetched<TankRecord> tank = OwnerTank("readings", readingId, "Diese Peilung gibt es im Tankbuch nicht mehr.");
    if (!tank)
      return Failed(tank.error);
    // A reading keeps the version of the chart it was entered with, and is
    // judged by that version when changed.
    Statement version(db_, "SELECT chart_id FROM readings WHERE id = ?1");
    version.Bind(1, readingId);
    if (const int code = version.Step(); code != SQLITE_ROW)
      return Failed(WriteFailure(db_, code));
    if (const std::int64_t chartId = version.Integer(0);
        chartId != 0 && chartId != tank.value->chart.value_or(StoredChart{}).id) {
      int code = SQLITE_OK;
      tank.value->chart = ChartById(db_, chartId, code);
      if (code != SQLITE_OK)
        return Failed(WriteFailure(db_, code));
      if (!tank.value->chart)
        return Failed("Die Peiltabelle, mit der diese Peilung eingetragen wurde, fehlt im Tankbuch.");
    }
    if (std::string wrong = CheckReading(clean, *tank.value, now); !wrong.empty())
      return Failed(std::move(wrong));
    Statement update(db_, "UPDATE readings SET time_utc = ?1, height_cm = ?2, from_top = ?3, note = ?4 WHERE id = ?5");
    update.Bind(1, clean.timeUtc);
    update.Bind(2, clean.heightCm);
    update.Bind(3, std::int64_t{clean.fromTop ? 1 : 0});
    update.Bind(4, clean.note);
    update.Bind(5, readingId);
    if (const int code = update.Step(); code != SQLITE_DONE)
      return Failed(WriteFailure(db_, code));
    return Done(readingId);
  });
}

Saved Tankbuch::AddDelivery(std::int64_t tankId, const DeliveryInput& delivery, std::int64_t now)
{
  const DeliveryInput clean = CleanDelivery(delivery);
  return Change([&]() {
    const Fetched<TankRecord> tank = TankById(tankId);
    if (!tank)
      return Failed(tank.error);
    if (std::string wrong = CheckDelivery(clean, *tank.value, now); !wrong.empty())
      return Failed(std::move(wrong));
    int found = SQLITE_OK;
    const SameTime there = DeliveryAtTime(db_, tankId, clean, found);
    if (std::optional<Saved> taken = AtTakenTime(db_, there, found, clean.timeUtc, "eine Lieferung"))
      return *taken;
    if (const int code = InsertDelivery(db_, tankId, clean); code != SQLITE_OK)
      return Failed(WriteFailure(db_, code));
    return Done(sqlite3_last_insert_rowid(db_));
  });
}

Saved Tankbuch::ChangeDelivery(std::int64_t deliveryId, const DeliveryInput& delivery, std::int64_t now)
{
  const DeliveryInput clean = CleanDelivery(delivery);
  return Change([&]() {
    const Fetched<TankRecord> tank =
        OwnerTank("deliveries", deliveryId, "Diese Lieferung gibt es im Tankbuch nicht mehr.");
    if (!tank)
      return Failed(tank.error);
    if (std::string wrong = CheckDelivery(clean, *tank.value, now); !wrong.empty())
      return Failed(std::move(wrong));
    Statement update(db_,
                     "UPDATE deliveries SET time_utc = ?1, litres = ?2, price_per_100_l = ?3, note = ?4 WHERE id = ?5");
    update.Bind(1, clean.timeUtc);
    update.Bind(2, clean.litres);
    update.Bind(3, clean.pricePer100Litres);
    update.Bind(4, clean.note);
    update.Bind(5, deliveryId);
    if (const int code = update.Step(); code != SQLITE_DONE)
      return Failed(WriteFailure(db_, code));
    return Done(deliveryId);
  });
}

namespace {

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

} // namespace

Saved Tankbuch::DeleteReading(std::int64_t readingId)
{
  return Change(
      [&]() { return DeleteEntry(db_, "readings", readingId, "Diese Peilung gibt es im Tankbuch nicht mehr."); });
}

Saved Tankbuch::DeleteDelivery(std::int64_t deliveryId)
{
  return Change(
      [&]() { return DeleteEntry(db_, "deliveries", deliveryId, "Diese Lieferung gibt es im Tankbuch nicht mehr."); });
}

Saved Tankbuch::DeleteTank(std::int64_t tankId)
{
  return Change([&]() {
    // What refers to the tank or its charts goes first.
    for (const char* sql :
         {"UPDATE tanks SET chart_id = NULL WHERE id = ?1", "DELETE FROM readings WHERE tank_id = ?1",
          "DELETE FROM deliveries WHERE tank_id = ?1", "DELETE FROM degree_days WHERE tank_id = ?1",
          "DELETE FROM tank_chart_rows WHERE chart_id IN (SELECT id FROM tank_charts WHERE tank_id = ?1)",
          "DELETE FROM tank_charts WHERE tank_id = ?1"}) {
      Statement erase(db_, sql);
      erase.Bind(1, tankId);
      if (const int code = erase.Step(); code != SQLITE_DONE)
        return Failed(WriteFailure(db_, code));
    }
    return DeleteEntry(db_, "tanks", tankId, "Diesen Tank gibt es im Tankbuch nicht mehr.");
  });
}

Saved Tankbuch::AddEntries(std::int64_t tankId, const std::vector<ReadingInput>& readings,
                           const std::vector<DeliveryInput>& deliveries, std::int64_t now)
{
  return Change([&]() {
    const Fetched<TankRecord> tank = TankById(tankId);
    if (!tank)
      return Failed(tank.error);
    for (const ReadingInput& reading : readings) {
      const ReadingInput clean = CleanReading(reading);
      if (std::string wrong = CheckReading(clean, *tank.value, now); !wrong.empty())
        return Failed(std::move(wrong));
      if (const int code = InsertReading(db_, *tank.value, clean); code != SQLITE_OK)
        return Failed(WriteFailure(db_, code));
    }
    for (const DeliveryInput& delivery : deliveries) {
      const DeliveryInput clean = CleanDelivery(delivery);
      if (std::string wrong = CheckDelivery(clean, *tank.value, now); !wrong.empty())
        return Failed(std::move(wrong));
      if (const int code = InsertDelivery(db_, tankId, clean); code != SQLITE_OK)
        return Failed(WriteFailure(db_, code));
    }
    return Done(static_cast<std::int64_t>(readings.size() + deliveries.size()));
  });
}

Saved Tankbuch::AddDegreeDays(std::int64_t tankId, const std::vector<DegreeDays>& days)
{
  return Change([&]() {
    const Fetched<TankRecord> tank = TankById(tankId);
    if (!tank)
      return Failed(tank.error);
    Statement insert(db_, "INSERT OR REPLACE INTO degree_days (tank_id, period, degree_days) VALUES (?1, ?2, ?3)");
    for (const DegreeDays& entry : days) {
      if (std::string wrong = CheckDegreeDays(entry); !wrong.empty())
        return Failed("Gradtage " + QuotedText(entry.period) + ": " + wrong + ". Nichts wurde geändert.");
      insert.Reset();
      insert.Bind(1, tankId);
      insert.Bind(2, entry.period);
      insert.Bind(3, entry.value);
      if (const int code = insert.Step(); code != SQLITE_DONE)
        return Failed(WriteFailure(db_, code));
    }
    return Done(static_cast<std::int64_t>(days.size()));
  });
}

Fetched<TankLog> Tankbuch::Load(std::int64_t tankId)
{
  // One read transaction: a writer's commit in between cannot split the view.
  if (const int code = Execute(db_, "BEGIN"); code != SQLITE_OK)
    return Fetched<TankLog>::Failed(ReadFailure(db_, code));
  const auto finish = [&](Fetched<TankLog> result) {
    Execute(db_, "COMMIT");
    return result;
  };
  Fetched<TankRecord> tank = TankById(tankId);
  if (!tank)
    return finish(Fetched<TankLog>::Failed(tank.error));
  TankLog log{.tank = std::move(*tank.value), .readings = {}, .deliveries = {}, .degreeDays = {}};

  Statement readings(db_, "SELECT id, time_utc, height_cm, from_top, note, chart_id FROM readings "
                          "WHERE tank_id = ?1 ORDER BY time_utc, id");
  readings.Bind(1, tankId);
  int code = SQLITE_OK;
  while ((code = readings.Step()) == SQLITE_ROW)
    log.readings.push_back(ReadingEntry{.id = readings.Integer(0),
                                        .reading = ReadingInput{.timeUtc = readings.Integer(1),
                                                                .heightCm = readings.Real(2),
                                                                .fromTop = readings.Integer(3) != 0,
                                                                .note = readings.Text(4)},
                                        .chartId = readings.Integer(5)});
  if (code != SQLITE_DONE)
    return finish(Fetched<TankLog>::Failed(ReadFailure(db_, code)));
  // The older versions of the chart the readings were entered with.
  Statement versions(db_, "SELECT DISTINCT chart_id FROM readings WHERE tank_id = ?1 AND chart_id IS NOT NULL "
                          "AND chart_id IS NOT (SELECT chart_id FROM tanks WHERE id = ?1) ORDER BY chart_id");
  versions.Bind(1, tankId);
  while ((code = versions.Step()) == SQLITE_ROW) {
    int read = SQLITE_OK;
    std::optional<StoredChart> older = ChartById(db_, versions.Integer(0), read);
    if (read != SQLITE_OK)
      return finish(Fetched<TankLog>::Failed(ReadFailure(db_, read)));
    // A version whose rows are gone or broken leaves its readings without litres.
    if (older && chart::IsMakerChart(older->chart) && older->count >= 1 && older->count <= MaxTankCount)
      log.olderCharts.push_back(std::move(*older));
  }
  if (code != SQLITE_DONE)
    return finish(Fetched<TankLog>::Failed(ReadFailure(db_, code)));

  Statement deliveries(db_, "SELECT id, time_utc, litres, price_per_100_l, note FROM deliveries WHERE tank_id = ?1 "
                            "ORDER BY time_utc, id");
  deliveries.Bind(1, tankId);
  while ((code = deliveries.Step()) == SQLITE_ROW)
    log.deliveries.push_back(DeliveryEntry{.id = deliveries.Integer(0),
                                           .delivery = DeliveryInput{.timeUtc = deliveries.Integer(1),
                                                                     .litres = deliveries.Real(2),
                                                                     .pricePer100Litres = deliveries.OptionalReal(3),
                                                                     .note = deliveries.Text(4)}});
  if (code != SQLITE_DONE)
    return finish(Fetched<TankLog>::Failed(ReadFailure(db_, code)));

  Statement degreeDays(db_, "SELECT period, degree_days FROM degree_days WHERE tank_id = ?1 ORDER BY period");
  degreeDays.Bind(1, tankId);
  while ((code = degreeDays.Step()) == SQLITE_ROW) {
    DegreeDays entry{.period = degreeDays.Text(0), .value = degreeDays.Real(1)};
    if (!CheckDegreeDays(entry).empty())
      return finish(
          Fetched<TankLog>::Failed("Das Tankbuch enthält ungültige Gradtage " + QuotedText(entry.period) + "."));
    log.degreeDays.push_back(std::move(entry));
  }
  if (code != SQLITE_DONE)
    return finish(Fetched<TankLog>::Failed(ReadFailure(db_, code)));
  return finish({.value = std::move(log), .error = {}});
}

} // namespace pegulon
