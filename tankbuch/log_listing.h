// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/derived_entries.h"
#include "tankbuch/tankbuch.h"

#include <optional>
#include <string>
#include <vector>

// A tank's log read one entry at a time, so that a listing of a million
// readings holds one page of them: from a log in memory, or from the book a
// page at a time. What the listing needs of the whole log beforehand, the
// forecast's model, comes from the readings of its last 365 days.

namespace pegulon {

// One entry; the pointers hold until the next call of Next.
struct LogEntry {
  const ReadingEntry* reading = nullptr;
  const DeliveryEntry* delivery = nullptr;
};

// The entries in time order, a delivery at the time of a reading before it.
class EntrySource {
public:
  virtual ~EntrySource() = default;
  // Nothing at the end, or where a read failed: Error then says why.
  virtual std::optional<LogEntry> Next() = 0;
  virtual void Rewind() = 0;
  virtual const std::string& Error() const = 0;
};

class LogEntries final : public EntrySource {
public:
  explicit LogEntries(const TankLog& log) : log_(log) {}
  std::optional<LogEntry> Next() override;
  void Rewind() override { reading_ = delivery_ = 0; }
  const std::string& Error() const override { return error_; }

private:
  const TankLog& log_;
  std::size_t reading_ = 0, delivery_ = 0;
  std::string error_;
};

// The readings from the book a page at a time, each page its own short
// read, merged with the deliveries already loaded.
class BookEntries final : public EntrySource {
public:
  static constexpr int PageSize = 2048;
  BookEntries(Tankbuch& book, std::int64_t tankId, const std::vector<DeliveryEntry>& deliveries)
      : book_(book), tankId_(tankId), deliveries_(deliveries)
  {
  }
  std::optional<LogEntry> Next() override;
  void Rewind() override;
  const std::string& Error() const override { return error_; }

private:
  bool NextPage();

  Tankbuch& book_;
  std::int64_t tankId_ = 0;
  const std::vector<DeliveryEntry>& deliveries_;
  std::vector<ReadingEntry> page_;
  std::size_t reading_ = 0, delivery_ = 0;
  Tankbuch::ReadingKey after_;
  bool lastPage_ = false;
  std::string error_;
};

// What a listing needs before its first entry: the tank with its charts,
// degree days and deliveries (no readings), and what DeriveLog finds for the
// whole log but the readings and the two consumptions.
struct ListingBasis {
  TankLog head;
  DerivedLog summary;
};
Fetched<ListingBasis> PrepareListing(Tankbuch& book, std::int64_t tankId, std::int64_t now,
                                     std::optional<double> energyKwhPerLitre);
// The same from a log in memory and what DeriveLog found for it.
ListingBasis BasisOf(const TankLog& log, const DerivedLog& derived);

} // namespace pegulon
