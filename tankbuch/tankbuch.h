// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/tankbuch_entries.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

// The Tankbuch file: one SQLite database in WAL mode that the window and any
// number of cron jobs share. Every change is one transaction that waits a
// few seconds for another writer; a change reported as saved is on disk.
// A damaged or foreign file is never written into: Open puts it aside under
// a dated name and starts a new one, or refuses it and leaves it as it is.

namespace pegulon {

class Tankbuch;

struct OpenOutcome {
  std::unique_ptr<Tankbuch> book; // nothing: error says why
  std::string error;              // German
  std::string notice;             // German: what happened to a file that was put aside
  std::string setAsidePath;       // where that file is now
  bool unfit = false;             // refused as damaged or as no Tankbuch, and left as it is
};

class Tankbuch {
public:
  static constexpr int BusyTimeoutMilliseconds = 8000;

  // What the connection is for. Every page read costs time (35 ms for ten
  // years of hourly readings, where adding one takes 1 ms), and so does
  // every sync: a checkpoint syncs the WAL and the database once more and
  // makes the next writer sync a new WAL header.
  enum class Use {
    WholeLog,            // the window and whatever reads the whole log: PRAGMA quick_check,
                         // and the WAL emptied into the database when the last connection closes
    OneChange,           // a sensor's one reading: the header and the pages the call touches;
                         // the change stays in the WAL (synced) until a few dozen pages have gathered
    WholeLogCheckedLater // as WholeLog, but quick_check is the caller's, with
                         // PassesQuickCheck once it has shown what it needs
  };
  // A OneChange connection's checkpoint comes when the WAL holds this many pages.
  static constexpr int OneChangeCheckpointPages = 32;
  // ... and while it stays open, when the WAL holds this many (4 MB).
  static constexpr int OpenWriterCheckpointPages = 1000;
  // What becomes of a file that is damaged or no Tankbuch.
  enum class Unfit {
    SetAside, // renamed beside itself, and a new Tankbuch in its place
    Refuse    // refused, naming it, and left as it is
  };
  // Opens the file, creating it and its folders (mode 0700) when missing.
  static OpenOutcome Open(const std::string& path, Use use = Use::WholeLog, Unfit unfit = Unfit::SetAside);
  ~Tankbuch();
  Tankbuch(const Tankbuch&) = delete;
  Tankbuch& operator=(const Tankbuch&) = delete;

  const std::string& Path() const { return path_; }
  bool ReadOnly() const { return readOnly_; }

  // Creates the tank of that name or changes its measures and reserve.
  Saved SaveTank(const TankInput& tank);
  Fetched<std::vector<TankRecord>> Tanks();
  // The tank of that name; for an empty name the default tank, the first one made.
  Fetched<TankRecord> FindTank(std::string_view name);
  // The tank with all its entries, degree days and charts.
  Saved DeleteTank(std::int64_t tankId);

  // now is the current UTC time, against which a future time is refused.
  Saved AddReading(std::int64_t tankId, const ReadingInput& reading, std::int64_t now);
  Saved ChangeReading(std::int64_t readingId, const ReadingInput& reading, std::int64_t now);
  Saved DeleteReading(std::int64_t readingId);
  Saved AddDelivery(std::int64_t tankId, const DeliveryInput& delivery, std::int64_t now);
  Saved ChangeDelivery(std::int64_t deliveryId, const DeliveryInput& delivery, std::int64_t now);
  Saved DeleteDelivery(std::int64_t deliveryId);
  // The tank's deliveries from one time to another, both included.
  Fetched<std::vector<DeliveryEntry>> DeliveriesBetween(std::int64_t tankId, std::int64_t from, std::int64_t to);
  // All of them or none; id is the number of entries added.
  Saved AddEntries(std::int64_t tankId, const std::vector<ReadingInput>& readings,
                   const std::vector<DeliveryInput>& deliveries, std::int64_t now);

  // Degree days for the tank's place, all of them or none; a period given
  // before is replaced. id is the number stored.
  Saved AddDegreeDays(std::int64_t tankId, const std::vector<DegreeDays>& days);

  // A calibration's fitted description as the tank's own: every reading
  // entered with the description `from` has is computed with the new one
  // (a reading from the top from its stored gap), and `from` is kept to be
  // taken back. Refused where the tank is no longer described as `from`.
  Saved ApplyCalibration(const TankRecord& from, const TankShape& shape, const std::optional<StoredChart>& chart,
                         std::int64_t now);
  // The description before the tank's last calibration back, where the
  // tank is still as that calibration left it; id is the tank's.
  Saved TakeBackCalibration(std::int64_t tankId);
  // The number of calibrations the tank can take back.
  Fetched<int> Calibrations(std::int64_t tankId);
  // A number that changes whenever another connection, of this process or
  // another, has changed the file; this one's own changes leave it.
  std::int64_t OthersChanges();
  // Whether the reminder to order by that local day ("2027-03-06") was
  // taken by the notification service; remembered once it was.
  Fetched<bool> ReminderSent(std::int64_t tankId, const std::string& orderDay);
  Saved RememberReminder(std::int64_t tankId, const std::string& orderDay, std::int64_t now);

  // The tank and its entries as one consistent snapshot, in time order.
  Fetched<TankLog> Load(std::int64_t tankId);
  // The same without the readings, which a long log reads page by page: a
  // reader that holds one snapshot while it writes to a slow pipe keeps the
  // WAL from being emptied for as long.
  Fetched<TankLog> LoadWithoutReadings(std::int64_t tankId);
  // Where a page of readings begins, in their order of time and id.
  struct ReadingKey {
    std::int64_t timeUtc = INT64_MIN;
    std::int64_t id = INT64_MIN;
  };
  // Up to limit readings after the key in time order, or before it newest
  // first, the first skip of them passed over; each page is a short read
  // transaction of its own.
  Fetched<std::vector<ReadingEntry>> ReadingsPage(std::int64_t tankId, ReadingKey after, int limit,
                                                  bool backwards = false, std::int64_t skip = 0);
  // How many readings lie after the one time, up to and including the other;
  // with a limit, no more than that are counted (a short walk on the index).
  Fetched<std::int64_t> CountReadings(std::int64_t tankId, std::int64_t afterTime, std::int64_t untilTime,
                                      std::optional<std::int64_t> limit = std::nullopt);
  // How many readings the tank has: where no other tank has any, counted
  // from the index's pages without a walk over its entries.
  Fetched<std::int64_t> CountTankReadings(std::int64_t tankId);
  // PRAGMA quick_check over every page: false where the file is damaged,
  // an error where it cannot be read for another reason (busy, a failing disk).
  Fetched<bool> PassesQuickCheck();
  // The highest id a reading of any tank has: those added later have higher ones.
  Fetched<std::int64_t> NewestReadingId();
  // Whether a reading of the tank with an id above sinceId lies before the
  // time: one added among the older ones rather than after them.
  Fetched<bool> ReadingAddedBefore(std::int64_t tankId, std::int64_t sinceId, std::int64_t time);

private:
  Tankbuch(sqlite3* db, std::string path, bool readOnly, Use use);
  template <class Work> Saved Change(Work work);
  Fetched<TankRecord> TankById(std::int64_t tankId);
  Fetched<TankLog> LoadParts(std::int64_t tankId, bool withReadings);
  // The tank an entry of this table belongs to; `gone` where the entry is.
  Fetched<TankRecord> OwnerTank(const char* table, std::int64_t entryId, const char* gone);

  sqlite3* db_ = nullptr;
  std::string path_;
  bool readOnly_ = false;
  std::string readOnlyReason_; // German: why, for the refusal of a change
  Use use_ = Use::WholeLog;
  int walPages_ = 0; // after this connection's last commit
};

} // namespace pegulon
