// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/tankbuch_entries.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The weather a forecast rests on: the degree days measured for a place
// (imported from a file or a weather service, or filled by an outside
// sensor) and the normal year they are measured against. The forecast asks
// for the degree days of a day and never knows where they came from: a
// past day's are measured where the Tankbuch holds them, every other day's
// are the normal year's.
//
// The normal year is the mean of each calendar month over the imported
// years where at least three whole years are imported; otherwise a German
// normal year of 3 900 K·d (Gt20/15, the long-term mean of the middle of
// Germany) spread over the months by VDI 2067's shares.

namespace pegulon {

// Per mille of a year's heating, January first (VDI 2067 / DIN 4713).
inline constexpr std::array<double, 12> MonthSharePerMille = {170.0,      150.0,      130.0, 80.0, 40.0,  40.0 / 3.0,
                                                              40.0 / 3.0, 40.0 / 3.0, 30.0,  80.0, 120.0, 160.0};
inline constexpr double BuiltInNormalKelvinDays = 3900.0;
inline constexpr int LeastWholeYearsForOwnNormal = 3;
// Gt20/15: a day below the heating limit of 15 °C counts 20 °C less its mean.
inline constexpr double IndoorCelsius = 20.0;
inline constexpr double HeatingLimitCelsius = 15.0;

double KelvinDaysOfMeanTemperature(double celsius);
int DaysOfMonth(int year, int month);

struct NormalYear {
  std::array<double, 12> monthKelvinDays{}; // January first
  int wholeYears = 0;                       // imported years it is the mean of; 0: the built-in one
  double Total() const;
};

class Weather {
public:
  Weather(); // the built-in normal year, nothing measured
  explicit Weather(const std::vector<DegreeDays>& measured);

  const NormalYear& Normal() const { return normal_; }
  // A day's degree days, measured (a day's value, or its month's spread evenly) or nothing.
  std::optional<double> MeasuredKelvinDays(int year, int month, int day) const;
  double NormalKelvinDays(int year, int month) const; // of one day of that month
  bool AnyMeasured() const { return !daily_.empty() || !monthly_.empty(); }

private:
  NormalYear normal_;
  std::map<int, double> daily_;   // yyyymmdd
  std::map<int, double> monthly_; // yyyymm, where its days are not given one by one
};

// "das Normaljahr aus 4 importierten Jahren" or "ein deutsches Normaljahr (3 900 Kd)"
std::string NormalYearText(const NormalYear& normal);

} // namespace pegulon
