// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/derived_entries.h"
#include "tankbuch/tankbuch_entries.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the deliveries say about a tank's description. The tanker's meter is
// verified and the invoice names the litres, so a delivery with a reading
// shortly before and after it measures the litres between two heights; all
// of them together fit the measures or correct the maker's chart
// (calibration.cpp has the formulas). Nothing here stores anything: the
// Tankbuch applies a fit the owner accepts.

namespace pegulon {

inline constexpr std::int64_t DeliveryPairSeconds = 48 * 3600; // a reading this close before and after
inline constexpr int FewestCalibrationDeliveries = 3;
inline constexpr double ClearGainShare = 0.5; // the leave-one-out deviation must fall below this share

// A delivery with a reading within 48 hours before it and one within 48
// hours after it, and no other delivery between the two.
struct DeliveryCheck {
  std::int64_t deliveryId = 0;
  std::int64_t time = 0;
  double delivered = 0.0; // l, as invoiced
  std::size_t before = 0; // the readings' places in the log
  std::size_t after = 0;
  double used = 0.0;     // l, the forecast model's use between the two readings
  double measured = 0.0; // l: content after − content before + used
  double DeviationPercent() const { return (measured - delivered) / delivered * 100.0; }
};

// Every delivery that the log's readings pair, in time order. Both readings
// must have been entered with the tank's current description.
std::vector<DeliveryCheck> DeliveryChecks(const TankLog& log, const DerivedLog& derived);

// The root mean square of the checks' deviations in percent: how far the
// tank's description is off, before any fit. 0 for none.
double RmsDeviationPercent(const std::vector<DeliveryCheck>& checks);

// The check the reading of that id completes, as its first reading after
// the delivery; nothing where it completes none.
std::optional<DeliveryCheck> CheckCompletedBy(const TankLog& log, const DerivedLog& derived, std::int64_t readingId);

enum class CalibrationKind {
  Offered,
  TooFewDeliveries, // fewer than FewestCalibrationDeliveries checks
  NotClearlyBetter, // the leave-one-out deviation stays above half of the one before
  ReadingOutside,   // the fitted tank would leave a stored reading outside it
  CannotFit         // a tank the fit cannot describe
};

struct FittedMeasure {
  double value = 0.0;     // m
  double plusMinus = 0.0; // m, one standard uncertainty
};

struct Calibration {
  CalibrationKind kind = CalibrationKind::TooFewDeliveries;
  std::vector<DeliveryCheck> checks;
  std::vector<double> fittedMeasured; // l, each check's rise with the fitted description
  double rmsBeforePercent = 0.0;
  double rmsAfterPercent = 0.0;
  double rmsLeaveOneOutPercent = 0.0; // each delivery judged by a fit made without it
  // The tank holds about this much more than its description says, from all
  // checks together; negative where it holds less.
  double holdsMorePercent = 0.0;
  // The fitted description, the tank's own where none could be fitted.
  TankShape shape;
  std::optional<StoredChart> chart;
  std::optional<FittedMeasure> diameter; // the measures the fit set
  std::optional<FittedMeasure> length;
  // A chart: the largest correction over the heights above a tenth of the
  // tank, in percent of the chart's litres there.
  double largestCorrectionPercent = 0.0;
  double largestCorrectionPlusMinus = 0.0;
  double largestCorrectionHeightCm = 0.0;
  std::string reason; // German: why nothing is offered
};

Calibration Calibrate(const TankLog& log, const DerivedLog& derived);

// The log's tank with the fitted description in place of its own.
TankRecord CalibratedTank(const TankRecord& tank, const Calibration& calibration);

} // namespace pegulon
