// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/tankbuch_entries.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// How much a tank uses on a day, fitted to its readings, and everything that
// follows from it: the content at any time, the day it reaches the reserve,
// when and how much to order. The one place that fits and integrates it; the
// command line, the window and the MQTT bridge only ask.
//
// Heating oil is burnt by the weather. On a day d the tank uses
//
//     u(d) = B + K · w(d)        [litres]
//
// where w(d) is the day's share of a year's heating in per mille: the
// month's share of the table below (VDI 2067 / DIN 4713) divided by the days
// of that month, so that one year of w sums to exactly 1000. B is the base
// that heats water all year, K the litres per per mille of heating. From the
// hot-water share P of the year's use:
//
//     B = P/100 · annual / 365,    K · 1000 = (1 − P/100) · annual.
//
// Where own degree days are imported, a past day's w is its degree days
// scaled so that the imported days hold as many per mille as the mean shares
// give them; the future always uses the mean shares. A tank whose use is
// even (rain water, a generator) has K = 0.
//
// The fit: every interval between consecutive readings of the last 365 days
// (intervals under 12 hours join the next) used c = content before − content
// after + litres delivered in between. Least squares of the daily rates,
// weighted by the intervals' lengths:
//
//     minimise Σ (c − B·Δ − K·W)² / Δ      (Δ days, W per mille of the interval)
//
// B is fitted too only where the intervals reach into a month of at most
// 40 ‰ and one of at least 120 ‰; otherwise B follows from P. An interval in
// which the content rose without a delivery is left out.

namespace pegulon {

// Per mille of a year's heating, January first.
inline constexpr std::array<double, 12> MonthSharePerMille = {170.0,      150.0,      130.0, 80.0, 40.0,  40.0 / 3.0,
                                                              40.0 / 3.0, 40.0 / 3.0, 30.0,  80.0, 120.0, 160.0};
inline constexpr double SummerShareAtMost = 40.0;   // a month that tells the base
inline constexpr double WinterShareAtLeast = 120.0; // a month that tells the heating
inline constexpr std::int64_t FitWindowSeconds = 365 * 86400;
inline constexpr std::int64_t ShortestIntervalSeconds = 12 * 3600;
inline constexpr double FillLimit = 0.95; // of the full tank, for heating oil
inline constexpr double OrderRoundingLitres = 100.0;
inline constexpr double RiseTolerance = 0.01; // of the full tank: a larger rise without delivery is marked

// w(day) for one month of a year: the month's share over its days.
double DailySharePerMille(int year, int month);

// Local days from one time to another, each with its w, and their running
// sum; a day is midnight to midnight in local time (23 or 25 hours on the
// days the clocks change).
class HeatingCalendar {
public:
  HeatingCalendar() = default;
  // Days covering from to to; own degree days for the days up to pastUntil.
  HeatingCalendar(std::int64_t from, std::int64_t to, const std::vector<DegreeDays>& own, std::int64_t pastUntil);

  // Per mille of a year's heating from the calendar's start to a time;
  // times outside it count as its first or last moment.
  double SharesUntil(std::int64_t time) const;
  double SharesBetween(std::int64_t from, std::int64_t to) const { return SharesUntil(to) - SharesUntil(from); }
  double SharePerDayAt(std::int64_t time) const; // the w of the day the time lies in
  int MonthAt(std::int64_t time) const;          // 1 to 12, local time
  // The start of the local day after the time's day.
  std::int64_t NextDayStart(std::int64_t time) const;

private:
  std::size_t DayIndex(std::int64_t time) const;

  std::vector<std::int64_t> starts_; // UTC start of each day, one more for the end of the last
  std::vector<double> shares_;       // w of each day
  std::vector<double> before_;       // sum of w before each day
  std::vector<unsigned char> months_;
};

// The fitted use. With no readings to fit, fitted is false and the rest says
// what the settings alone say (K = 0).
struct UseModel {
  bool fitted = false;
  TankUse use = TankUse::Heating;
  double hotWaterPercent = 15.0;               // as set
  std::optional<double> fittedHotWaterPercent; // where B was fitted as well
  double baseLitresPerDay = 0.0;               // B
  double litresPerMille = 0.0;                 // K
  int intervals = 0;                           // that went into the fit
  int readingsUsed = 0;                        // in the last 365 days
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
  ForecastModel(const TankLog& log, const std::vector<std::optional<double>>& contents, const std::vector<bool>& rises,
                std::int64_t now);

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

private:
  std::optional<double> Carried(std::int64_t time, bool atTime) const;

  UseModel model_;
  HeatingCalendar calendar_;
  std::optional<double> fullLitres_;
  std::vector<KnownContent> readings_;   // with a content, in time order
  std::vector<KnownContent> deliveries_; // in time order
};

enum class ForecastKind {
  Reaches,        // reserveTime lies ahead
  ReserveReached, // the content is at or below the reserve already
  BeyondTenYears, // it falls so slowly that a date would say nothing
  TooFewReadings, // fewer than two readings 12 hours apart in the last 365 days
  NotFalling,     // the fitted use is none
  CannotCompute   // the tank's content cannot be computed
};

struct Forecast {
  ForecastKind kind = ForecastKind::TooFewReadings;
  double reserveLitres = 0.0;
  double litresPerDay = 0.0;    // the model's use today
  std::int64_t reserveTime = 0; // Reaches and ReserveReached: when the content meets the reserve
  int daysLeft = 0;             // Reaches: whole days from now, rounded
  int leadTimeDays = 14;
  std::int64_t orderTime = 0; // the reserve less the lead time
  bool orderNow = false;      // that time has passed
  double orderLitres = 0.0;   // up to the fill limit on the order day, in whole 100 l; 0: none
  KnownContent start;         // where the model's curve starts: the newest known content
  UseModel model;
};

// The forecast from the model: the newest content carried forward to the
// reserve, the order date and quantity.
Forecast ForecastFrom(const ForecastModel& model, double reserveLitres, std::optional<double> fullLitres,
                      int leadTimeDays, std::int64_t now);

} // namespace pegulon
