// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/tankbuch_entries.h"
#include "tankbuch/weather.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// How much a tank uses on a day, fitted to its readings, and everything that
// follows from it: the content at any time, the day it reaches the reserve
// with a range, when and how much to order. The one place that fits and
// integrates it; the command line, the window and the MQTT bridge only ask.
//
// Heating oil is burnt by the weather. On a day d the tank uses
//
//     u(d) = B + K · w(d)        [litres]
//
// where w(d) is the day's degree days in per mille of the normal year's
// (weather.h): measured for a past day where the Tankbuch holds them, the
// normal year's otherwise. B is the base that heats water all year, K the
// litres per per mille of heating. From the hot-water share P of a normal
// year's use A:
//
//     B = P · A / 365,    K · 1000 = (1 − P) · A.
//
// A tank whose use is even (rain water, a generator) has K = 0.
//
// The fit: every interval between consecutive readings of the last 365 days
// (intervals under 12 hours join the next) used c = content before − content
// after + litres delivered in between. For a share P, K follows by least
// squares of the daily rates, weighted by the intervals' lengths:
//
//     S(P) = min over K of Σ (c − K·(β·Δ + W))² / Δ,   β = 1000·P / (365·(1 − P))
//
// (Δ days, W per mille of the interval). P itself is a maximum a posteriori
// estimate on 0 to 60 %: the set share is a prior of ±10 points, and
//
//     log p(P) = −S(P) / (2σ²) − (P − P₀)² / (2·0,1²)
//
// with σ² the residuals' variance, widened for their correlation from one
// interval to the next (the weather of one week is much that of the next)
// and never below what the dipstick's centimetre leaves. Where the readings
// barely narrow the prior (no summer and no measured degree days), the set
// share is used as it is. An interval in which the content rose without a
// delivery is left out.
//
// The range: the fit's uncertainty (of P and of K) and the weather's spread
// over the horizon, the day's degree days varying about the normal as two
// persistent anomalies, one of days and one of weeks, and the reading's own
// error; the 80 % interval of the content's fall, turned into dates.

namespace pegulon {

inline constexpr double HotWaterPriorPoints = 10.0;   // the set share's spread, in percent points
inline constexpr double HighestFittedHotWater = 60.0; // percent
inline constexpr std::int64_t FitWindowSeconds = 365 * 86400;
inline constexpr std::int64_t ShortestIntervalSeconds = 12 * 3600;
inline constexpr double FillLimit = 0.95; // of the full tank, for heating oil
inline constexpr double OrderRoundingLitres = 100.0;
inline constexpr double RiseTolerance = 0.01; // of the full tank: a larger rise without delivery is marked
// Less than this tells the dipstick's error rather than a use.
inline constexpr std::int64_t LeastHistorySeconds = 3 * 86400;
inline constexpr double LeastFallCm = 2.0;
inline constexpr double RangeProbability = 0.8;

// w(day) of the built-in normal year for one month: the month's share over its days.
double DailySharePerMille(int year, int month);

// Local days from one time to another, each with its w, and their running
// sum; a day is midnight to midnight in local time (23 or 25 hours on the
// days the clocks change).
class HeatingCalendar {
public:
  HeatingCalendar() = default;
  // Days covering from to to; measured degree days for the days begun before pastUntil.
  HeatingCalendar(std::int64_t from, std::int64_t to, const Weather& weather, std::int64_t pastUntil);

  // Per mille of a year's heating from the calendar's start to a time;
  // times outside it count as its first or last moment.
  double SharesUntil(std::int64_t time) const;
  double SharesBetween(std::int64_t from, std::int64_t to) const { return SharesUntil(to) - SharesUntil(from); }
  double SharePerDayAt(std::int64_t time) const; // the w of the day the time lies in
  int MonthAt(std::int64_t time) const;          // 1 to 12, local time
  // The start of the local day after the time's day.
  std::int64_t NextDayStart(std::int64_t time) const;
  // Whether the time's day has measured degree days.
  bool MeasuredAt(std::int64_t time) const;
  // The normal year's w of the time's day, whatever was measured.
  double NormalSharePerDayAt(std::int64_t time) const;
  int MeasuredDays() const { return measuredDays_; }
  const NormalYear& Normal() const { return normal_; }

private:
  std::size_t DayIndex(std::int64_t time) const;

  std::vector<std::int64_t> starts_; // UTC start of each day, one more for the end of the last
  std::vector<double> shares_;       // w of each day
  std::vector<double> before_;       // sum of w before each day
  std::vector<unsigned char> months_;
  std::vector<double> normalShares_; // w of each day by the normal year
  std::vector<unsigned char> measured_;
  int measuredDays_ = 0;
  NormalYear normal_;
};

// The fitted use. With no readings to fit, fitted is false and the rest says
// what the settings alone say (K = 0).
struct UseModel {
  bool fitted = false;
  TankUse use = TankUse::Heating;
  double hotWaterPercent = 15.0;               // as set
  std::optional<double> fittedHotWaterPercent; // where the readings move it from the set share
  double hotWaterSpreadPoints = 0.0;           // its standard deviation after the fit, percent points
  double usedHotWaterPercent = 15.0;           // the share the model runs on
  double baseLitresPerDay = 0.0;               // B
  double litresPerMille = 0.0;                 // K
  int intervals = 0;                           // that went into the fit
  int readingsUsed = 0;                        // in the last 365 days
  double historyDays = 0.0;                    // from the first to the last of them
  double fallCm = 0.0;                         // of dipstick, over the stretches without a delivery
  double litresPerMilleVariance = 0.0;         // of K, for the set share
  double residualVariance = 0.0;               // σ², litres² a day, widened as the comment above says
  double readingLitres = 0.0;                  // a reading's standard error in litres
  int measuredDays = 0;                        // with degree days in the calendar
  NormalYear normal;
};

// A content known at a time: a reading's, or one the model carries forward.
struct KnownContent {
  std::int64_t time = 0;
  double litres = 0.0;
};

class ForecastModel {
public:
  ForecastModel() = default;
  // contents: one per reading of the log, nothing where it cannot be
  // computed; rises: the readings where the content rose without a delivery.
  // heights: each reading's fill height in cm, for the dipstick's error.
  ForecastModel(const TankLog& log, const std::vector<std::optional<double>>& contents, const std::vector<bool>& rises,
                const std::vector<double>& heights, std::int64_t now);

  const UseModel& Use() const { return model_; }
  const HeatingCalendar& Calendar() const { return calendar_; }
  // Litres used from one time to another (0 where it is not falling).
  double UsedBetween(std::int64_t from, std::int64_t to) const;
  double LitresPerDayAt(std::int64_t time) const;
  // The content at a time: the last reading at or before it, plus what was
  // delivered since, less what the model used, within 0 and the full tank.
  // Nothing before the first reading or where no use is fitted.
  std::optional<double> LitresAt(std::int64_t time) const;
  // The same just before the time, before a delivery or reading at it.
  std::optional<double> LitresJustBefore(std::int64_t time) const;
  // The newest known content: the last reading with any delivery after it,
  // at the time of the last of them; nothing without a reading.
  std::optional<KnownContent> Latest() const;
  // The content the model carries from start to a later time, nothing delivered.
  double LitresAfter(KnownContent start, std::int64_t time) const;
  // The first time from start on at which the content falls to litres;
  // nothing within the horizon.
  std::optional<std::int64_t> TimeDownTo(KnownContent start, double litres, std::int64_t horizon) const;
  // The standard deviation of the litres used from one time to another:
  // the fit's and the weather's, and a reading's at the start.
  double UseSpread(std::int64_t from, std::int64_t to) const;

private:
  double UsedWith(double hotWaterPercent, std::int64_t from, std::int64_t to) const;
  std::optional<double> Carried(std::int64_t time, bool atTime) const;

  UseModel model_;
  HeatingCalendar calendar_;
  std::optional<double> fullLitres_;
  std::vector<KnownContent> readings_;   // with a content, in time order
  std::vector<KnownContent> deliveries_; // in time order
  // The fit's sums, kept to refit K for another share.
  struct Sums {
    double days = 0.0, shares = 0.0, sharesSquared = 0.0, used = 0.0, usedShares = 0.0;
  } sums_;
  std::int64_t now_ = 0;
};

enum class ForecastKind {
  Reaches,        // reserveTime lies ahead
  ReserveReached, // the content is at or below the reserve already
  BeyondTenYears, // it falls so slowly that a date would say nothing
  TooFewReadings, // less than 3 days or 2 cm of falling dipstick in the last 365 days
  NotFalling,     // the fitted use is none
  CannotCompute   // the tank's content cannot be computed
};

struct Forecast {
  ForecastKind kind = ForecastKind::TooFewReadings;
  double reserveLitres = 0.0;
  double litresPerDay = 0.0;     // the model's use today
  std::int64_t reserveTime = 0;  // Reaches and ReserveReached: when the content meets the reserve
  std::int64_t earliestTime = 0; // the 80 % range of reserveTime
  std::int64_t latestTime = 0;
  bool latestBeyondTenYears = false; // the range's end lies beyond the horizon
  int daysLeft = 0;                  // local calendar days from today to reserveTime; 0 on and below the reserve
  int leadTimeDays = 14;
  std::int64_t orderTime = 0;    // lead-time calendar days before the reserve, at its time of day
  bool orderNow = false;         // that time has passed
  std::int64_t deliveryTime = 0; // expected: the order time, or now if later, plus the lead time
  double orderLitres = 0.0;      // up to the fill limit on the delivery day, in whole 100 l; 0: none
  KnownContent start;            // where the model's curve starts: the newest known content
  UseModel model;
};

// A local time the given calendar days later (or earlier), at the same
// time of day across changes of summer time.
std::int64_t CalendarDaysLater(std::int64_t time, int days);
// Local calendar days from one time's date to another's.
int CalendarDaysBetween(std::int64_t from, std::int64_t to);

// The forecast from the model: the newest content carried forward to the
// reserve, the order date and quantity.
Forecast ForecastFrom(const ForecastModel& model, double reserveLitres, std::optional<double> fullLitres,
                      int leadTimeDays, std::int64_t now);

} // namespace pegulon
