// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/sqlite_statement.h"
#include "tankbuch/tankbuch.h"
#include "text/outside_text.h"

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

// What the Tankbuch's own files share and nothing else includes: the
// messages of a failed read or write, the outcome of a change, the pieces
// that more than one kind of entry needs, and the transaction every change
// runs in.

namespace pegulon::tankbuch_internal {

using sqlite::Execute;
using sqlite::Statement;

// German sentences for a change that failed, or a read.
std::string WriteFailure(sqlite3* db, int code);
std::string ReadFailure(sqlite3* db, int code);

Saved Failed(std::string error);
Saved Done(std::int64_t id);

// The version of a maker's chart with its rows; nothing where it is gone
// (code SQLITE_OK) or cannot be read (code says why).
std::optional<StoredChart> ChartById(sqlite3* db, std::int64_t chartId, int& code);
// The version of the chart the tank is to have: its current one where the
// rows and the count are the same, else a new one. SQLITE_OK or the error.
int KeepChart(sqlite3* db, std::int64_t tankId, const std::optional<StoredChart>& chart);

// The note of an entry as it is stored: one line.
ReadingInput CleanReading(ReadingInput reading);
DeliveryInput CleanDelivery(DeliveryInput delivery);
// A reading keeps the version of the maker's chart it was entered with.
int InsertReading(sqlite3* db, const TankRecord& tank, const ReadingInput& reading);
int InsertDelivery(sqlite3* db, std::int64_t tankId, const DeliveryInput& delivery);

// An entry of the tank at exactly that time, which a second one may not
// stand beside: the same value is the first one sent again, another is
// refused. Returns the entry's id, 0 for none.
struct SameTime {
  std::int64_t id = 0;
  bool sameValue = false;
  std::string value; // how the entry there reads, for the refusal
};

// What an entry sent for a time that holds one comes to: the one stored,
// sent again, is stored already; another value is refused. Nothing where
// the time is free. entry names the kind: "eine Peilung".
std::optional<Saved> AtTakenTime(sqlite3* db, const SameTime& there, int found, std::int64_t time, const char* entry);

// Deletes the row of that id; gone is the refusal where there is none.
Saved DeleteEntry(sqlite3* db, const char* table, std::int64_t id, const char* gone);

} // namespace pegulon::tankbuch_internal

namespace pegulon {

// Every change runs here: refused on a read-only file, else one write
// transaction that is committed only where the work saved something.
template <class Work> Saved Tankbuch::Change(Work work)
{
  using namespace tankbuch_internal;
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

} // namespace pegulon
