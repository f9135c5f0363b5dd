// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/derived_entries.h"
#include "tankbuch/heating_seasons.h"

#include <deque>
#include <vector>

// The heating seasons added up entry by entry, so that a listing of any
// length finds them on its one way through the log.

namespace pegulon {

class SeasonTally {
public:
  // The model shares an interval across 1 July; energy without one is heating oil's.
  SeasonTally(const ForecastModel& model, std::optional<double> energyKwhPerLitre);
  // Entries in time order, a delivery at the time of a reading before it.
  void Delivery(const DeliveryInput& delivery);
  void Reading(std::int64_t time, const DerivedReading& reading);
  std::vector<HeatingSeason> Seasons() const;

private:
  struct Lot {
    double litres = 0.0;
    std::optional<double> pricePerLitre;
  };
  struct Tally {
    HeatingSeason season;
    bool costKnown = true;
    double days = 0.0;
    double shares = 0.0;
  };
  std::optional<double> Take(double litres);
  Tally& TallyOf(int firstYear);

  const ForecastModel& model_;
  double kwhPerLitre_ = 0.0;
  std::deque<Lot> lots_;               // the oil in the tank, oldest first
  std::vector<DeliveryInput> earlier_; // before the first reading with a content
  std::optional<KnownContent> before_; // the last reading with a content
  int season_ = 0;
  std::int64_t seasonBegin_ = 0, seasonEnd_ = 0; // of season_, looked up once for its readings
  std::vector<Tally> tallies_;
};

} // namespace pegulon
