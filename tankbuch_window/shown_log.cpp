// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/shown_log.h"

#include "tankbuch/season_tally.h"

#include <QTimer>

#include <algorithm>

namespace pegulon {

namespace {

// Pages of readings a step takes between two of the window's events.
constexpr int PagesPerStep = 2;
// More readings added at once than this are read as a new log.
constexpr int MostAppended = 4096;

bool SameTank(const TankRecord& a, const TankRecord& b)
{
  return a.id == b.id && a.name == b.name && a.shape.form == b.shape.form && a.shape.diameter == b.shape.diameter &&
         a.shape.length == b.shape.length && a.shape.ends == b.shape.ends && a.shape.count == b.shape.count &&
         a.reserveLitres == b.reserveLitres && a.energyKwhPerLitre == b.energyKwhPerLitre && a.forecast == b.forecast &&
         a.chart.has_value() == b.chart.has_value() &&
         (!a.chart || (a.chart->id == b.chart->id && a.chart->count == b.chart->count));
}

// All but the readings as they were: readings added are then all that changed.
bool SameHead(const TankLog& a, const TankLog& b)
{
  const auto sameDelivery = [](const DeliveryEntry& x, const DeliveryEntry& y) {
    return x.id == y.id && x.delivery == y.delivery;
  };
  const auto sameChart = [](const StoredChart& x, const StoredChart& y) { return x.id == y.id && x.count == y.count; };
  return SameTank(a.tank, b.tank) &&
         std::equal(a.deliveries.begin(), a.deliveries.end(), b.deliveries.begin(), b.deliveries.end(), sameDelivery) &&
         a.degreeDays == b.degreeDays &&
         std::equal(a.olderCharts.begin(), a.olderCharts.end(), b.olderCharts.begin(), b.olderCharts.end(), sameChart);
}

} // namespace

// One way through every reading, as the listing takes it (book_report.cpp).
struct ShownLog::Walk {
  Walk(const ListingBasis& from, std::int64_t now, std::int64_t first, std::int64_t last, std::int64_t expected)
      : basis(from), deriver(basis.head), seasons(basis.summary.model, basis.summary.energyKwhPerLitre),
        last30Days(now - 30 * SecondsPerDay), sinceDelivery(basis.summary.lastDelivery.value_or(INT64_MIN)),
        thinner(first, last, PlotStretches), expected(expected)
  {
  }
  ListingBasis basis; // kept here: the tallies refer to its model
  ReadingDeriver deriver;
  SeasonTally seasons;
  ConsumptionTally last30Days;
  ConsumptionTally sinceDelivery;
  PlotThinner thinner;
  std::int64_t expected = 0; // readings counted when the rows were read
  std::int64_t readings = 0;
  Tankbuch::ReadingKey after;
  std::size_t delivery = 0;
  bool ended = false;
};

ShownLog::ShownLog(QObject* parent) : QObject(parent)
{
  stepper_ = new QTimer(this);
  stepper_->setInterval(0);
  connect(stepper_, &QTimer::timeout, this, &ShownLog::StepWalk);
}

ShownLog::~ShownLog() = default;

void ShownLog::Clear()
{
  stepper_->stop();
  walk_.reset();
  book_ = nullptr;
  basis_ = {};
  pages_ = {};
  newest_ = {};
  lastKey_.reset();
  contents_.clear();
  seasons_.clear();
  last30Days_.reset();
  sinceLastDelivery_.reset();
}

std::string ShownLog::Read(Tankbuch& book, std::string_view tankName, std::int64_t now, bool newestFirst)
{
  const Fetched<TankRecord> tank = book.FindTank(tankName);
  if (!tank)
    return tank.error;
  Fetched<ListingBasis> basis = PrepareListing(book, tank.value->id, now, std::nullopt);
  if (!basis)
    return basis.error;
  // Taken before the rows are read: a reading added meanwhile is looked at again.
  const Fetched<std::int64_t> known = book.NewestReadingId();
  if (!known)
    return known.error;
  const bool sameTank = book_ == &book && basis_.head.tank.id == tank.value->id;
  grew_ = sameTank && Appended(book, *basis.value, now);
  knownId_ = *known.value;
  if (!grew_) {
    // A log walked at once is read whole: its count is as quick.
    Fetched<EntryPages> pages = EntryPages::Read(
        book, basis.value->head,
        newestFirst ? std::optional(EntryPages::Newest{.beyond = ReadingsWalkedAtOnce, .readings = NewestFirst})
                    : std::nullopt);
    if (!pages)
      return pages.error;
    pages_ = std::move(*pages.value);
    // Another tank's seasons are not shown while this one's are found.
    if (!sameTank) {
      contents_.clear();
      seasons_.clear();
      last30Days_.reset();
      sinceLastDelivery_.reset();
    }
  }
  book_ = &book;
  basis_ = std::move(*basis.value);
  if (std::string failed = ReadNewest(book); !failed.empty())
    return failed;
  StartWalk(book, now);
  return {};
}

// Readings after the newest shown, later than every delivery, and nothing
// else changed: the rows grow at the end. The way through every reading
// that follows finds the rest and tells where a count no longer fits.
bool ShownLog::Appended(Tankbuch& book, ListingBasis& basis, std::int64_t now)
{
  (void)now;
  if (!lastKey_ || !SameHead(basis.head, basis_.head))
    return false;
  const Fetched<std::vector<ReadingEntry>> added = book.ReadingsPage(basis.head.tank.id, *lastKey_, MostAppended);
  if (!added || added.value->empty() || added.value->size() >= static_cast<std::size_t>(MostAppended))
    return false;
  if (!basis.head.deliveries.empty() &&
      added.value->front().reading.timeUtc <= basis.head.deliveries.back().delivery.timeUtc)
    return false;
  // A reading that came in among the shown ones at the same time (the
  // window's own, back-dated, beside a cron job's) needs the pages read anew.
  const Fetched<bool> among = book.ReadingAddedBefore(basis.head.tank.id, knownId_, lastKey_->timeUtc);
  if (!among || *among.value)
    return false;
  pages_.Appended(static_cast<std::int64_t>(added.value->size()));
  ReadingDeriver contents(basis.head);
  for (const ReadingEntry& entry : *added.value)
    if (const std::optional<double> litres = contents.Reading(entry).litres)
      contents_.push_back({.timeUtc = entry.reading.timeUtc, .litres = *litres});
  return true;
}

std::optional<int> ShownLog::ReadOlder()
{
  if (!pages_.Partial() || !book_)
    return 0;
  // A reading added since is read with the rest, anew.
  const Fetched<std::int64_t> known = book_->NewestReadingId();
  if (!known || *known.value != knownId_)
    return std::nullopt;
  Fetched<EntryPages> all = EntryPages::Read(*book_, basis_.head);
  if (!all || all.value->Rows() < pages_.Rows())
    return std::nullopt;
  const int above = all.value->Rows() - pages_.Rows();
  pages_ = std::move(*all.value);
  if (walk_)
    walk_->expected = pages_.Readings();
  return above;
}

LoadedLog ShownLog::Before(std::int64_t time) const
{
  LoadedLog before{.log = basis_.head, .derived = basis_.summary};
  if (!book_)
    return before;
  std::vector<ReadingEntry> readings;
  ReadingDeriver contents(basis_.head);
  for (Tankbuch::ReadingKey key{.timeUtc = time, .id = INT64_MAX};;) {
    const Fetched<std::vector<ReadingEntry>> page = book_->ReadingsPage(basis_.head.tank.id, key, 64, true);
    if (!page)
      break;
    bool found = false;
    for (const ReadingEntry& entry : *page.value) {
      readings.push_back(entry);
      if ((found = contents.Reading(entry).litres.has_value()))
        break;
    }
    if (found || page.value->size() < 64)
      break;
    key = {.timeUtc = page.value->back().reading.timeUtc, .id = page.value->back().id};
  }
  before.log.readings.assign(readings.rbegin(), readings.rend());
  return before;
}

// The newest page of readings with what follows from them, for the lines
// above the table and the questions before an entry.
std::string ShownLog::ReadNewest(Tankbuch& book)
{
  (void)book;
  newest_ = LoadedLog{.log = basis_.head, .derived = basis_.summary};
  newest_.derived.last30Days = last30Days_.value_or(Consumption{});
  newest_.derived.sinceLastDelivery = sinceLastDelivery_.value_or(Consumption{});
  std::vector<ReadingEntry> readings;
  std::vector<DerivedReading> derived;
  for (int row = pages_.Rows() - 1; row >= 0 && readings.size() < static_cast<std::size_t>(EntryPages::PageRows);
       --row) {
    const EntryRowData* data = pages_.At(row);
    if (!data)
      return pages_.Error();
    if (data->key.delivery)
      continue;
    readings.push_back({.id = data->key.id, .reading = std::get<ReadingInput>(data->entry), .chartId = data->chartId});
    derived.push_back(data->derived);
  }
  newest_.log.readings.assign(readings.rbegin(), readings.rend());
  newest_.derived.readings.assign(derived.rbegin(), derived.rend());
  lastKey_.reset();
  if (!readings.empty())
    lastKey_ = Tankbuch::ReadingKey{.timeUtc = readings.front().reading.timeUtc, .id = readings.front().id};
  else
    lastKey_ = Tankbuch::ReadingKey{};
  return {};
}

void ShownLog::StartWalk(Tankbuch& book, std::int64_t now)
{
  stepper_->stop();
  walk_.reset();
  const Fetched<std::vector<ReadingEntry>> first = book.ReadingsPage(basis_.head.tank.id, {}, 1);
  const std::int64_t from = first && !first.value->empty() ? first.value->front().reading.timeUtc : 0;
  const std::int64_t to = lastKey_ && lastKey_->timeUtc != INT64_MIN ? lastKey_->timeUtc : from;
  walk_ = std::make_unique<Walk>(basis_, now, from, to, pages_.Readings());
  if (!pages_.Partial() && pages_.Readings() <= ReadingsWalkedAtOnce) {
    while (walk_ && !walk_->ended)
      StepWalk();
  } else {
    stepper_->start();
  }
}

void ShownLog::StepWalk()
{
  if (!walk_ || !book_)
    return stepper_->stop();
  Walk& walk = *walk_;
  const std::vector<DeliveryEntry>& deliveries = walk.basis.head.deliveries;
  for (int step = 0; step < PagesPerStep && !walk.ended; ++step) {
    const Fetched<std::vector<ReadingEntry>> page =
        book_->ReadingsPage(walk.basis.head.tank.id, walk.after, BookEntries::PageSize);
    if (!page) {
      // What was shown stays; the next change of the file tries again.
      stepper_->stop();
      walk_.reset();
      return;
    }
    for (const ReadingEntry& entry : *page.value) {
      for (; walk.delivery < deliveries.size() && deliveries[walk.delivery].delivery.timeUtc <= entry.reading.timeUtc;
           ++walk.delivery)
        walk.deriver.Delivery(deliveries[walk.delivery].delivery);
      const std::int64_t time = entry.reading.timeUtc;
      const DerivedReading derived = walk.deriver.Reading(entry);
      walk.seasons.Reading(time, derived);
      walk.last30Days.Reading(time, derived);
      walk.sinceDelivery.Reading(time, derived);
      if (derived.litres)
        walk.thinner.Add({.timeUtc = time, .litres = *derived.litres});
    }
    walk.readings += static_cast<std::int64_t>(page.value->size());
    if (!page.value->empty())
      walk.after = {.timeUtc = page.value->back().reading.timeUtc, .id = page.value->back().id};
    walk.ended = page.value->size() < static_cast<std::size_t>(BookEntries::PageSize);
  }
  if (walk.ended)
    FinishWalk();
}

void ShownLog::FinishWalk()
{
  // A walk taken at once is in what Read gives: told only after steps.
  const bool stepped = stepper_->isActive();
  stepper_->stop();
  const Walk& walk = *walk_;
  const std::optional<double> energy = walk.basis.summary.energyKwhPerLitre;
  seasons_ = walk.seasons.Seasons();
  last30Days_ = walk.last30Days.Result(energy);
  sinceLastDelivery_ = walk.sinceDelivery.Result(energy);
  contents_ = walk.thinner.Points();
  newest_.derived.last30Days = *last30Days_;
  newest_.derived.sinceLastDelivery = *sinceLastDelivery_;
  // Readings added in the meantime are in it; readings that went or came
  // between others are not in the rows: those are read anew.
  const bool later = lastKey_ && (walk.after.timeUtc > lastKey_->timeUtc ||
                                  (walk.after.timeUtc == lastKey_->timeUtc && walk.after.id > lastKey_->id));
  // Rows still of the newest readings only are looked at again when the
  // rest is read (ReadOlder).
  const bool fits = pages_.Partial() || walk.readings == walk.expected || (walk.readings > walk.expected && later);
  walk_.reset();
  if (!fits)
    lastKey_.reset();
  if (stepped)
    emit WalkDone();
  if (!fits)
    emit Outdated();
}

} // namespace pegulon
