// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/weather.h"

#include "tankbuch/report_numbers.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace pegulon {

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "2026-01" or "2026-01-15" as yyyymm or yyyymmdd; the Tankbuch checked them.
int PeriodKey(const std::string& period)
{
  int key = 0;
  for (const char c : period)
    if (c >= '0' && c <= '9')
      key = key * 10 + (c - '0');
  return key;
}

} // namespace

double KelvinDaysOfMeanTemperature(double celsius)
{
  return celsius < HeatingLimitCelsius ? IndoorCelsius - celsius : 0.0;
}

int DaysOfMonth(int year, int month)
{
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

double NormalYear::Total() const
{
  double total = 0.0;
  for (const double month : monthKelvinDays)
    total += month;
  return total;
}

Weather::Weather()
{
  for (std::size_t m = 0; m < 12; ++m)
    normal_.monthKelvinDays[m] = BuiltInNormalKelvinDays * MonthSharePerMille[m] / 1000.0;
}

Weather::Weather(const std::vector<DegreeDays>& measured) : Weather()
{
  std::map<int, double> monthSums; // yyyymm: the month's degree days, whole months only
  std::map<int, int> dayCounts;
  for (const DegreeDays& entry : measured) {
    const int key = PeriodKey(entry.period);
    if (entry.period.size() == 10) {
      daily_[key] = entry.value;
      monthSums[key / 100] += entry.value;
      ++dayCounts[key / 100];
    }
  }
  // A month imported whole and some of its days measured one by one (an
  // outside sensor): the days without their own value share what the
  // month's sum leaves.
  for (const DegreeDays& entry : measured) {
    const int key = PeriodKey(entry.period);
    if (entry.period.size() != 7)
      continue;
    const int days = DaysOfMonth(key / 100, key % 100);
    const int given = dayCounts.count(key) ? dayCounts[key] : 0;
    if (given == days)
      continue;
    monthly_[key] = std::max(0.0, entry.value - monthSums[key]) / (days - given) * days;
    monthSums[key] = std::max(entry.value, monthSums[key]);
    dayCounts[key] = days;
  }
  // A month counts whole when all its days are measured.
  std::map<int, std::set<int>> wholeMonthsOfYear;
  for (const auto& [month, days] : dayCounts)
    if (days == DaysOfMonth(month / 100, month % 100))
      wholeMonthsOfYear[month / 100].insert(month % 100);
  std::vector<int> wholeYears;
  for (const auto& [year, months] : wholeMonthsOfYear)
    if (months.size() == 12)
      wholeYears.push_back(year);
  if (static_cast<int>(wholeYears.size()) < LeastWholeYearsForOwnNormal)
    return;
  NormalYear own;
  own.wholeYears = static_cast<int>(wholeYears.size());
  for (const int year : wholeYears)
    for (int m = 1; m <= 12; ++m)
      own.monthKelvinDays[static_cast<std::size_t>(m - 1)] += monthSums[year * 100 + m] / own.wholeYears;
  // Years of nothing but zeros are no winter to measure against.
  if (own.Total() >= 0.1 * BuiltInNormalKelvinDays)
    normal_ = own;
}

std::optional<double> Weather::MeasuredKelvinDays(int year, int month, int day) const
{
  if (const auto found = daily_.find((year * 100 + month) * 100 + day); found != daily_.end())
    return found->second;
  if (const auto found = monthly_.find(year * 100 + month); found != monthly_.end())
    return found->second / DaysOfMonth(year, month);
  return std::nullopt;
}

double Weather::NormalKelvinDays(int year, int month) const
{
  return normal_.monthKelvinDays[static_cast<std::size_t>(month - 1)] / DaysOfMonth(year, month);
}

std::string NormalYearText(const NormalYear& normal)
{
  const std::string sum = GroupedText(std::round(normal.Total()));
  if (normal.wholeYears == 0)
    return "deutsches Normaljahr, " + sum + " Kd";
  return "Normaljahr aus " + std::to_string(normal.wholeYears) + " importierten Jahren, " + sum + " Kd";
}

} // namespace pegulon
