// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/derived_entries.h"
#include "tankbuch/tankbuch.h"

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pegulon {

// Which entry a row shows: a reading or a delivery and its id in the store.
struct EntryKey {
  bool delivery = false;
  std::int64_t id = 0;
  friend bool operator==(const EntryKey&, const EntryKey&) = default;
  friend auto operator<=>(const EntryKey&, const EntryKey&) = default;
};

// One row of the table: the entry as stored and, for a reading, what
// follows from it and the reading before.
struct EntryRowData {
  EntryKey key;
  std::variant<ReadingInput, DeliveryInput> entry;
  DerivedReading derived;   // a reading's
  std::int64_t chartId = 0; // a reading's chart version
};

// A tank's readings and deliveries as the rows of a table in time order (a
// delivery before the readings of its own time), read from the book a page at
// a time as they are looked at and a few pages kept: a log of any length
// costs the pages in view. The deliveries are few and held; where each
// falls among the readings is counted from the newest end, at first only
// for those among the newest readings, the older ones once a row before
// them is looked at. Every page is a short read of its own: nothing is
// held open between two looks.
class EntryPages {
public:
  static constexpr int PageRows = 256;
  static constexpr std::size_t KeptPages = 16;
  // The newest readings among which the deliveries are placed at once.
  static constexpr std::int64_t NewestPlaced = 4096;

  // A log of more than `beyond` readings as its newest `readings` only.
  struct Newest {
    std::int64_t beyond = 0;
    std::int64_t readings = 0;
  };

  EntryPages() = default;
  // head: the tank, its charts and deliveries, as LoadWithoutReadings gives
  // them. With newest, a long log gives only its newest readings and the
  // deliveries among them (Partial): found without counting the rest,
  // which at a million readings takes milliseconds.
  static Fetched<EntryPages> Read(Tankbuch& book, const TankLog& head, std::optional<Newest> newest = std::nullopt);

  int Rows() const { return static_cast<int>(readings_ + static_cast<std::int64_t>(shown_.size())); }
  std::int64_t Readings() const { return readings_; }
  bool Partial() const { return partial_; }
  // The row; nothing where its page could not be read (Error says why).
  const EntryRowData* At(int row);
  // The row of an entry among the pages kept; -1 where none holds it.
  int KeptRowOf(const EntryKey& key);
  const std::string& Error() const { return error_; }

  // Readings added after the last one counted, all later than every
  // delivery: the rows grow at the end; the pages are read again.
  void Appended(std::int64_t readings);

private:
  // A key between two readings: the readings after it begin at index
  // `next`, those before it end at index `next - 1 - exact`.
  struct Anchor {
    std::int64_t next = 0;
    bool exact = false; // the key is reading next - 1's own
    Tankbuch::ReadingKey key;
  };
  struct Page {
    std::vector<EntryRowData> rows; // readings only, from index page × PageRows on
    std::uint64_t used = 0;
  };
  bool PlaceOlder();
  std::int64_t DeliveriesBefore(std::int64_t reading) const;
  bool Load(std::int64_t page);
  std::optional<std::vector<ReadingEntry>> ReadingsFrom(std::int64_t first, int count);
  void Derive(std::vector<ReadingEntry>& readings, Page& page);
  void Remember(std::int64_t next, bool exact, Tankbuch::ReadingKey key);

  Tankbuch* book_ = nullptr;
  TankLog head_;                     // every delivery, for what follows from the readings
  std::vector<DeliveryEntry> shown_; // the deliveries among the rows
  std::int64_t readings_ = 0;
  bool partial_ = false;
  std::vector<std::int64_t> deliveryRows_; // the row of each delivery placed
  // Deliveries 0 … unplaced_ − 1 lie before reading knownFrom_; where among
  // those older readings is counted once a row there is looked at.
  std::size_t unplaced_ = 0;
  std::int64_t knownFrom_ = 0;
  std::int64_t beforePlaced_ = 0; // readings before the oldest delivery placed
  std::vector<EntryRowData> deliveryData_;
  std::vector<Anchor> anchors_; // by next
  std::map<std::int64_t, Page> pages_;
  std::uint64_t uses_ = 0;
  std::string error_;
};

} // namespace pegulon
