// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/book_commands.h"
#include "tankbuch/heating_seasons.h"
#include "tankbuch/log_listing.h"
#include "tankbuch/plot_points.h"
#include "tankbuch_window/entry_pages.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace pegulon {

// What the Tankbuch window shows of a tank's log without holding it: the
// forecast from the readings of the last 365 days (PrepareListing), the rows
// a page at a time (EntryPages), the newest page of readings, and the
// seasons, the two consumptions and the plot's contents from one way through
// every reading. That way is taken at once for a short log and a few pages
// at a time between the window's events for a long one, so that the window
// shows the rest first. Readings added at the end, with nothing else
// changed, are added to what is shown without reading the rest again.
class ShownLog : public QObject {
  Q_OBJECT
public:
  // Contents kept for the plot, finer than any plot is wide.
  static constexpr std::size_t PlotStretches = 2048;
  // Up to here the way through every reading is taken at once (a few ms).
  static constexpr std::int64_t ReadingsWalkedAtOnce = 20000;
  // The readings of a longer log read first: more than any screen holds.
  static constexpr std::int64_t NewestFirst = 4096;

  explicit ShownLog(QObject* parent);
  ~ShownLog() override;

  // Empty, or why the tank could not be read. With newestFirst, the rows
  // of a long log are at first only its newest ones (ReadOlder).
  std::string Read(Tankbuch& book, std::string_view tankName, std::int64_t now, bool newestFirst = false);
  // The rest of the rows, before those read: how many came in above them;
  // nothing where the book could not tell, or has changed since.
  std::optional<int> ReadOlder();
  void Clear();

  // The tank, its deliveries and charts, the newest readings with what
  // follows from them, and the summary: what the window's lines need.
  const LoadedLog& Newest() const { return newest_; }
  EntryPages& Pages() { return pages_; }
  // Rows added at the end by the last Read, the rows before kept.
  bool Grew() const { return grew_; }
  // The tank and the readings up to the time back to one with a content,
  // for the question before a reading at that time.
  LoadedLog Before(std::int64_t time) const;
  bool Walked() const { return !walk_; }
  const std::vector<HeatingSeason>& Seasons() const { return seasons_; }
  const std::vector<PlotPoint>& Contents() const { return contents_; }

signals:
  // The seasons, the consumptions and the contents are those of every
  // reading, found in steps after Read returned.
  void WalkDone();
  // The rows no longer fit what the book holds: to be read anew.
  void Outdated();

private:
  struct Walk;
  bool Appended(Tankbuch& book, ListingBasis& basis, std::int64_t now);
  std::string ReadNewest(Tankbuch& book);
  void StartWalk(Tankbuch& book, std::int64_t now);
  void StepWalk();
  void FinishWalk();

  Tankbuch* book_ = nullptr;
  bool grew_ = false;
  ListingBasis basis_;
  EntryPages pages_;
  LoadedLog newest_;
  std::optional<Tankbuch::ReadingKey> lastKey_;
  std::int64_t knownId_ = 0; // the newest reading id when the rows were last read
  std::vector<PlotPoint> contents_;
  std::vector<HeatingSeason> seasons_;
  std::optional<Consumption> last30Days_, sinceLastDelivery_;
  std::unique_ptr<Walk> walk_;
  QTimer* stepper_ = nullptr;
};

} // namespace pegulon
