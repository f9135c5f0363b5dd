// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/log_listing.h"

#include "tankbuch/entry_checks.h"
#include "tankbuch/forecast_model.h"

#include <algorithm>

namespace pegulon {

namespace {

// Merges a tank's readings and deliveries into one stream and works out the forecast basis for it
// from few readings. Both sources hold an index into each list and let Merged pick the earlier of
// the two heads; Next then moves on only the index whose entry was given out. BookEntries refills
// its page through NextPage whenever the readings run out. PrepareListing builds a small log of
// selected readings for the forecast, while BasisOf copies the same fields from a log already
// derived. Errors of the book are passed on, not taken for an end of the data.
std::optional<LogEntry> Merged(const ReadingEntry* reading, const DeliveryEntry* delivery)
{
  if (!reading && !delivery)
    return std::nullopt;
  // With equal times <= lets the delivery go first, the order EntrySource promises. A missing
  // reading leaves the delivery as the only choice.
  if (delivery && (!reading || delivery->delivery.timeUtc <= reading->reading.timeUtc))
    return LogEntry{.reading = nullptr, .delivery = delivery};
  return LogEntry{.reading = reading, .delivery = nullptr};
}

} // namespace

std::optional<LogEntry> LogEntries::Next()
{
  const std::optional<LogEntry> next =
      Merged(reading_ < log_.readings.size() ? &log_.readings[reading_] : nullptr,
             delivery_ < log_.deliveries.size() ? &log_.deliveries[delivery_] : nullptr);
  if (next)
    ++(next->delivery ? delivery_ : reading_);
  return next;
}

void BookEntries::Rewind()
{
  // The empty page with reading_ at 0 makes the following Next fetch from the start again.
  // Clearing the error lets a source that failed be read once more.
  page_.clear();
  reading_ = delivery_ = 0;
  after_ = {};
  lastPage_ = false;
  error_.clear();
}

bool BookEntries::NextPage()
{
  // On failure the page, the index and the key stay as they were; only error_ changes.
  Fetched<std::vector<ReadingEntry>> page = book_.ReadingsPage(tankId_, after_, PageSize);
  if (!page) {
    error_ = page.error;
    return false;
  }
  page_ = std::move(*page.value);
  reading_ = 0;
  // A page shorter than asked for is the last. With 4096 readings two full pages come and then an
  // empty one, which ends the reading.
  lastPage_ = page_.size() < static_cast<std::size_t>(PageSize);
  // The id goes with the time so that the next page can start between readings of the same second.
  // An empty page has no back() and leaves the key alone.
  if (!page_.empty())
    after_ = {.timeUtc = page_.back().reading.timeUtc, .id = page_.back().id};
  return true;
}

std::optional<LogEntry> BookEntries::Next()
{
  // After a failed read the deliveries left over are held back too, since unread readings might
  // belong before them. Only Rewind ends this state.
  if (!error_.empty())
    return std::nullopt;
  // The page is refilled before merging: with no reading at hand Merged would hand out a delivery
  // ahead of earlier readings still in the book. Refilling here and not right after a page's last
  // entry keeps that entry's pointer good until this call.
  if (reading_ == page_.size() && !lastPage_ && !NextPage())
    return std::nullopt;
  const std::optional<LogEntry> next = Merged(reading_ < page_.size() ? &page_[reading_] : nullptr,
                                              delivery_ < deliveries_.size() ? &deliveries_[delivery_] : nullptr);
  if (next)
    ++(next->delivery ? delivery_ : reading_);
  return next;
}

namespace {

bool HasContent(const LogContents& contents, const ReadingEntry& entry)
{
  const chart::ContentSource& source = contents.Of(entry);
  const ContentKind kind = source.content(FillHeightCm(entry.reading, source)).kind;
  return kind == ContentKind::Partial || kind == ContentKind::Full;
}

// The first reading from the key on with a content, forwards or backwards.
Fetched<std::optional<ReadingEntry>> FirstWithContent(Tankbuch& book, const TankLog& head, Tankbuch::ReadingKey key,
                                                      bool backwards)
{
  const LogContents contents(head);
  // Nearly always the first reading has one: the pages start small.
  for (int rows = 16;; rows = std::min(2 * rows, BookEntries::PageSize)) {
    // Pages grow 16, 32, 64 and so on up to PageSize, then stay at that size.
    Fetched<std::vector<ReadingEntry>> page = book.ReadingsPage(head.tank.id, key, rows, backwards);
    if (!page)
      return Fetched<std::optional<ReadingEntry>>::Failed(page.error);
    for (ReadingEntry& entry : *page.value)
      if (HasContent(contents, entry))
        return {.value = std::optional<ReadingEntry>(std::move(entry)), .error = {}};
    // A short page means no rows are left: the search succeeded but found nothing, which callers
    // tell apart from a failed read. It also covers the empty page, so back() below has an entry.
    if (page.value->size() < static_cast<std::size_t>(rows))
      return {.value = std::optional<ReadingEntry>(), .error = {}};
    key = {.timeUtc = page.value->back().reading.timeUtc, .id = page.value->back().id};
  }
}

} // namespace

ListingBasis BasisOf(const TankLog& log, const DerivedLog& derived)
{
  // The readings are left out on purpose, as a listing takes them from its EntrySource. Both
  // arguments must belong to the same log.
  ListingBasis basis{.head = TankLog{.tank = log.tank,
                                     .readings = {},
                                     .deliveries = log.deliveries,
                                     .degreeDays = log.degreeDays,
                                     .olderCharts = log.olderCharts},
                     .summary = {}};
  basis.summary.fullLitres = derived.fullLitres;
  basis.summary.reserveLitres = derived.reserveLitres;
  basis.summary.energyKwhPerLitre = derived.energyKwhPerLitre;
  basis.summary.lastDelivery = derived.lastDelivery;
  basis.summary.model = derived.model;
  basis.summary.forecast = derived.forecast;
  return basis;
}

Fetched<ListingBasis> PrepareListing(Tankbuch& book, std::int64_t tankId, std::int64_t now,
                                     std::optional<double> energyKwhPerLitre)
{
  Fetched<TankLog> head = book.LoadWithoutReadings(tankId);
  if (!head)
    return Fetched<ListingBasis>::Failed(head.error);
  // The model fits the last 365 days; it also spans the log from its first
  // content, and starts its intervals from the last content before them.
  const std::int64_t cutoff = now - FitWindowSeconds;
  // The readings are added to a copy, so that the head handed back stays without them.
  TankLog fit = *head.value;
  const Fetched<std::optional<ReadingEntry>> first = FirstWithContent(book, fit, {}, false);
  if (!first)
    return Fetched<ListingBasis>::Failed(first.error);
  // With the lowest id the key stands before any reading at the cutoff itself, so the backward
  // search and the forward loop below meet there without sharing a reading.
  const Fetched<std::optional<ReadingEntry>> before =
      FirstWithContent(book, fit, {.timeUtc = cutoff, .id = INT64_MIN}, true);
  if (!before)
    return Fetched<ListingBasis>::Failed(before.error);
  // The outer optional holds a successful fetch, the inner one the reading found. The first is
  // added only where it lies before the cutoff, as the loop below brings it otherwise, and only
  // where it is not also the last before the cutoff, which would put it in twice. Adding first,
  // before and then the pages keeps time order.
  if (*first.value && first.value->value().reading.timeUtc < cutoff &&
      (!*before.value || before.value->value().id != first.value->value().id))
    fit.readings.push_back(**first.value);
  if (*before.value)
    fit.readings.push_back(**before.value);
  for (Tankbuch::ReadingKey key{.timeUtc = cutoff, .id = INT64_MIN};;) {
    Fetched<std::vector<ReadingEntry>> page = book.ReadingsPage(tankId, key, BookEntries::PageSize);
    if (!page)
      return Fetched<ListingBasis>::Failed(page.error);
    for (ReadingEntry& entry : *page.value)
      fit.readings.push_back(std::move(entry));
    if (page.value->size() < static_cast<std::size_t>(BookEntries::PageSize))
      break;
    // The key comes from fit because the page's entries have been moved out of it.
    key = {.timeUtc = fit.readings.back().reading.timeUtc, .id = fit.readings.back().id};
  }
  // As DeriveLog finds it for the same readings.
  DerivedLog summary =
      DeriveForecast(fit, DeriveReadings(fit), DeriveOptions{.now = now, .energyKwhPerLitre = energyKwhPerLitre});
  return {.value = ListingBasis{.head = std::move(*head.value), .summary = std::move(summary)}, .error = {}};
}

} // namespace pegulon
