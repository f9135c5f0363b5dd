// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/entry_pages.h"

#include <algorithm>
#include <cstddef>

namespace pegulon {

namespace {

// Readings read back at a time to find the one before a page with a content.
constexpr int LookBack = 64;

Tankbuch::ReadingKey KeyOf(const ReadingEntry& entry) { return {.timeUtc = entry.reading.timeUtc, .id = entry.id}; }

// Before every reading of that time: a delivery comes before the readings
// of its own time, as in the listing and in what follows from the readings.
Tankbuch::ReadingKey BeforeTime(std::int64_t time) { return {.timeUtc = time, .id = INT64_MIN}; }

// The oldest of the newest readings of a long log; nothing for a shorter one.
Fetched<std::optional<ReadingEntry>> OldestOfNewest(Tankbuch& book, std::int64_t tankId, EntryPages::Newest newest)
{
  const Fetched<std::int64_t> counted = book.CountReadings(tankId, INT64_MIN, INT64_MAX, newest.beyond + 1);
  if (!counted)
    return Fetched<std::optional<ReadingEntry>>::Failed(counted.error);
  if (*counted.value <= newest.beyond || newest.readings <= 0)
    return {.value = std::optional<ReadingEntry>(), .error = {}};
  Fetched<std::vector<ReadingEntry>> oldest =
      book.ReadingsPage(tankId, {.timeUtc = INT64_MAX, .id = INT64_MAX}, 1, true, newest.readings - 1);
  if (!oldest)
    return Fetched<std::optional<ReadingEntry>>::Failed(oldest.error);
  if (oldest.value->empty())
    return {.value = std::optional<ReadingEntry>(), .error = {}}; // fewer since the count: the whole log
  return {.value = std::move(oldest.value->front()), .error = {}};
}

} // namespace

Fetched<EntryPages> EntryPages::Read(Tankbuch& book, const TankLog& head, std::optional<Newest> newest)
{
  EntryPages pages;
  pages.book_ = &book;
  pages.head_ = head;
  pages.head_.readings.clear();
  const Fetched<std::optional<ReadingEntry>> from =
      newest ? OldestOfNewest(book, head.tank.id, *newest)
             : Fetched<std::optional<ReadingEntry>>{.value = std::optional<ReadingEntry>(), .error = {}};
  if (!from)
    return Fetched<EntryPages>::Failed(from.error);
  if (*from.value) {
    // The rows from that reading on: the deliveries later than its time.
    const ReadingEntry& first = **from.value;
    pages.partial_ = true;
    pages.readings_ = newest->readings;
    pages.anchors_.push_back(
        {.next = 0, .exact = false, .key = {.timeUtc = first.reading.timeUtc, .id = first.id - 1}});
    for (const DeliveryEntry& delivery : head.deliveries)
      if (delivery.delivery.timeUtc > first.reading.timeUtc)
        pages.shown_.push_back(delivery);
  } else {
    const Fetched<std::int64_t> readings = book.CountTankReadings(head.tank.id);
    if (!readings)
      return Fetched<EntryPages>::Failed(readings.error);
    pages.readings_ = *readings.value;
    pages.anchors_.push_back({.next = 0, .exact = false, .key = {}});
    pages.shown_ = head.deliveries;
  }
  pages.Remember(pages.readings_, false, {.timeUtc = INT64_MAX, .id = INT64_MAX});
  // The deliveries among the newest readings are placed now, each by a
  // count between it and the one after, bounded so that a long stretch
  // without a delivery is not walked through.
  const std::vector<DeliveryEntry>& shown = pages.shown_;
  const std::size_t deliveries = shown.size();
  pages.deliveryRows_.assign(deliveries, 0);
  for (const DeliveryEntry& delivery : shown)
    pages.deliveryData_.push_back(
        {.key = {.delivery = true, .id = delivery.id}, .entry = delivery.delivery, .derived = {}, .chartId = 0});
  std::int64_t before = pages.readings_;
  std::int64_t until = INT64_MAX;
  std::size_t unplaced = deliveries;
  pages.knownFrom_ = 0;
  for (; unplaced > 0; --unplaced) {
    const std::int64_t time = shown[unplaced - 1].delivery.timeUtc;
    const std::int64_t room = std::max<std::int64_t>(NewestPlaced - (pages.readings_ - before), 0);
    const Fetched<std::int64_t> between = book.CountReadings(head.tank.id, time - 1, until, room + 1);
    if (!between)
      return Fetched<EntryPages>::Failed(between.error);
    if (*between.value > room) {
      // These newest readings lie after every delivery not yet placed.
      pages.knownFrom_ = std::max<std::int64_t>(before - room - 1, 0);
      break;
    }
    before = std::max<std::int64_t>(before - *between.value, 0);
    pages.deliveryRows_[unplaced - 1] = before + static_cast<std::int64_t>(unplaced - 1);
    pages.Remember(before, false, BeforeTime(time));
    until = time - 1;
  }
  pages.unplaced_ = unplaced;
  pages.beforePlaced_ = before;
  return {.value = std::move(pages), .error = {}};
}

// The rest of the deliveries, older than every reading counted at first:
// one count between each two, on from the oldest placed.
bool EntryPages::PlaceOlder()
{
  for (; unplaced_ > 0; --unplaced_) {
    const std::int64_t time = shown_[unplaced_ - 1].delivery.timeUtc;
    const std::int64_t until = unplaced_ < shown_.size() ? shown_[unplaced_].delivery.timeUtc - 1 : INT64_MAX;
    const Fetched<std::int64_t> between = book_->CountReadings(head_.tank.id, time - 1, until);
    if (!between) {
      error_ = between.error;
      return false;
    }
    beforePlaced_ = std::max<std::int64_t>(beforePlaced_ - *between.value, 0);
    deliveryRows_[unplaced_ - 1] = beforePlaced_ + static_cast<std::int64_t>(unplaced_ - 1);
    Remember(beforePlaced_, false, BeforeTime(time));
  }
  knownFrom_ = 0;
  return true;
}

void EntryPages::Appended(std::int64_t readings)
{
  if (readings <= 0)
    return;
  // The end's anchor moves; the last page may have been short.
  anchors_.erase(std::remove_if(anchors_.begin(), anchors_.end(),
                                [&](const Anchor& anchor) { return anchor.next >= readings_ && !anchor.exact; }),
                 anchors_.end());
  // Read again as they are looked at: another program may have changed a value.
  pages_.clear();
  readings_ += readings;
  Remember(readings_, false, {.timeUtc = INT64_MAX, .id = INT64_MAX});
}

void EntryPages::Remember(std::int64_t next, bool exact, Tankbuch::ReadingKey key)
{
  const auto at = std::lower_bound(anchors_.begin(), anchors_.end(), next,
                                   [](const Anchor& anchor, std::int64_t n) { return anchor.next < n; });
  if (at != anchors_.end() && at->next == next) {
    if (exact && !at->exact)
      *at = {.next = next, .exact = exact, .key = key};
    return;
  }
  anchors_.insert(at, {.next = next, .exact = exact, .key = key});
}

const EntryRowData* EntryPages::At(int row)
{
  if (row < 0 || row >= Rows())
    return nullptr;
  const auto r = static_cast<std::int64_t>(row);
  if (unplaced_ > 0 && r < knownFrom_ + static_cast<std::int64_t>(unplaced_) && !PlaceOlder())
    return nullptr;
  const auto placed = deliveryRows_.begin() + static_cast<std::ptrdiff_t>(unplaced_);
  const auto before = std::lower_bound(placed, deliveryRows_.end(), r);
  const auto delivery = static_cast<std::size_t>(before - deliveryRows_.begin());
  if (before != deliveryRows_.end() && *before == r)
    return &deliveryData_[delivery];
  const std::int64_t reading = r - static_cast<std::int64_t>(delivery);
  if (reading < 0 || reading >= readings_)
    return nullptr;
  const std::int64_t page = reading / PageRows;
  if (!pages_.contains(page) && !Load(page))
    return nullptr;
  Page& kept = pages_.at(page);
  kept.used = ++uses_;
  const auto index = static_cast<std::size_t>(reading - page * PageRows);
  return index < kept.rows.size() ? &kept.rows[index] : nullptr;
}

// The deliveries before a reading (by its index) come before it in the rows.
std::int64_t EntryPages::DeliveriesBefore(std::int64_t reading) const
{
  std::int64_t row = reading + static_cast<std::int64_t>(unplaced_);
  for (std::size_t j = unplaced_; j < deliveryRows_.size(); ++j)
    if (deliveryRows_[j] <= row)
      ++row;
  return row - reading;
}

int EntryPages::KeptRowOf(const EntryKey& key)
{
  if (key.delivery) {
    for (std::size_t j = 0; j < deliveryData_.size(); ++j)
      if (deliveryData_[j].key == key)
        return j >= unplaced_ || PlaceOlder() ? static_cast<int>(deliveryRows_[j]) : -1;
    return -1;
  }
  for (const auto& [number, page] : pages_)
    for (std::size_t i = 0; i < page.rows.size(); ++i)
      if (page.rows[i].key == key) {
        const std::int64_t reading = number * PageRows + static_cast<std::int64_t>(i);
        if (reading < knownFrom_ && unplaced_ > 0 && !PlaceOlder())
          return -1;
        return static_cast<int>(reading + DeliveriesBefore(reading));
      }
  return -1;
}

// From the nearest key on either side, so that a page far from both ends
// passes over few readings.
std::optional<std::vector<ReadingEntry>> EntryPages::ReadingsFrom(std::int64_t first, int count)
{
  const std::int64_t last = first + count - 1;
  const auto later = std::lower_bound(anchors_.begin(), anchors_.end(), last + 1,
                                      [](const Anchor& anchor, std::int64_t n) { return anchor.next < n; });
  // The anchors with next <= first lie before `earlier`.
  auto earlier = std::upper_bound(anchors_.begin(), anchors_.end(), first,
                                  [](std::int64_t n, const Anchor& anchor) { return n < anchor.next; });
  std::optional<Anchor> forward, backward;
  if (earlier != anchors_.begin())
    forward = *(earlier - 1);
  for (auto at = later; at != anchors_.end(); ++at)
    if (at->next - 1 - (at->exact ? 1 : 0) >= last) {
      backward = *at;
      break;
    }
  const std::int64_t forwardSkip = forward ? first - forward->next : INT64_MAX;
  const std::int64_t backwardSkip = backward ? backward->next - 1 - (backward->exact ? 1 : 0) - last : INT64_MAX;
  Fetched<std::vector<ReadingEntry>> page =
      forwardSkip <= backwardSkip ? book_->ReadingsPage(head_.tank.id, forward->key, count, false, forwardSkip)
                                  : book_->ReadingsPage(head_.tank.id, backward->key, count, true, backwardSkip);
  if (!page) {
    error_ = page.error;
    return std::nullopt;
  }
  if (forwardSkip > backwardSkip)
    std::reverse(page.value->begin(), page.value->end());
  return std::move(*page.value);
}

bool EntryPages::Load(std::int64_t page)
{
  const std::int64_t first = page * PageRows;
  const int count = static_cast<int>(std::min<std::int64_t>(PageRows, readings_ - first));
  std::optional<std::vector<ReadingEntry>> readings = ReadingsFrom(first, count);
  if (!readings)
    return false;
  if (!readings->empty()) {
    Remember(first + 1, true, KeyOf(readings->front()));
    Remember(first + static_cast<std::int64_t>(readings->size()), true, KeyOf(readings->back()));
  }
  if (pages_.size() >= KeptPages)
    pages_.erase(std::min_element(pages_.begin(), pages_.end(),
                                  [](const auto& a, const auto& b) { return a.second.used < b.second.used; }));
  Page& kept = pages_[page];
  Derive(*readings, kept);
  return true;
}

// Each reading's consumption is from the reading with a content before it:
// that one is found first, then the deliveries after it are given in order.
void EntryPages::Derive(std::vector<ReadingEntry>& readings, Page& page)
{
  ReadingDeriver deriver(head_);
  std::optional<std::int64_t> since;
  if (!readings.empty()) {
    Tankbuch::ReadingKey key = KeyOf(readings.front());
    for (bool found = false; !found;) {
      const Fetched<std::vector<ReadingEntry>> before = book_->ReadingsPage(head_.tank.id, key, LookBack, true);
      if (!before)
        break; // the first consumption is then not told
      ReadingDeriver probe(head_);
      for (const ReadingEntry& entry : *before.value)
        if (probe.Reading(entry).litres) {
          deriver.Reading(entry);
          since = entry.reading.timeUtc;
          found = true;
          break;
        }
      if (before.value->size() < static_cast<std::size_t>(LookBack))
        break;
      key = KeyOf(before.value->back());
    }
  }
  auto delivery = head_.deliveries.begin();
  if (since)
    delivery =
        std::upper_bound(head_.deliveries.begin(), head_.deliveries.end(), *since,
                         [](std::int64_t time, const DeliveryEntry& entry) { return time < entry.delivery.timeUtc; });
  page.rows.reserve(readings.size());
  for (ReadingEntry& entry : readings) {
    for (; delivery != head_.deliveries.end() && delivery->delivery.timeUtc <= entry.reading.timeUtc; ++delivery)
      deriver.Delivery(delivery->delivery);
    const DerivedReading derived = deriver.Reading(entry);
    page.rows.push_back({.key = {.delivery = false, .id = entry.id},
                         .entry = std::move(entry.reading),
                         .derived = derived,
                         .chartId = entry.chartId});
  }
}

} // namespace pegulon
