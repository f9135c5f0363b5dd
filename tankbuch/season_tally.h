// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/derived_entries.h"
#include "tankbuch/heating_seasons.h"

#include <vector>

// The heating seasons added up entry by entry, so that a listing of any
// length finds them on its one way through the log.

namespace pegulon {

class SeasonTally {
public:
  // The model shares an interval across 1 July; energy without one is heating oil's.
  SeasonTally(const ForecastModel& model, std::optional<double> energyKwhPerLitre);
  // Readings in time order, with their consumption and its cost as derived.
  void Reading(std::int64_t time, const DerivedReading& reading);
  std::vector<HeatingSeason> Seasons() const;

private:
  struct Tally {
    HeatingSeason season;
    bool costKnown = true;
    double days = 0.0;
    double shares = 0.0;
  };
  Tally& TallyOf(int firstYear);

  const ForecastModel& model_;
  double kwhPerLitre_ = 0.0;
  std::optional<std::int64_t> before_; // the time of the last reading with a content
  int season_ = 0;
  std::int64_t seasonBegin_ = 0, seasonEnd_ = 0; // of season_, looked up once for its readings
  std::vector<Tally> tallies_;
};

} // namespace pegulon
