// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/outside_temperature.h"

#include "mqtt/payload.h"
#include "tankbuch/weather.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

namespace pegulon::mqtt {

namespace {

// Turns timestamped readings into one mean per local day. Add files a reading under the start of
// its local hour, after Settle has filled the silent hours before it from the last value. An hour
// past the held day's end makes CloseHeld turn the hours gathered into a ClosedDay, which waits in
// closed_ until Due or Flush hands it out. At most one day is held at a time.
constexpr std::int64_t Hour = 3600;

long OffsetAt(std::int64_t time)
{
  const auto t = static_cast<std::time_t>(time);
  std::tm parts{};
  localtime_r(&t, &parts);
  return parts.tm_gmtoff;
}

// The start of the local hour a time lies in; an hour twice on the night
// back to winter time is two hours here.
std::int64_t HourStart(std::int64_t time)
{
  const std::int64_t local = time + OffsetAt(time);
  // Adding Hour keeps the remainder from going negative. With an offset of 19800 (5:30), time
  // 36000 is local 55800, 1800 into its hour, so the hour starts at 34200.
  return time - (((local % Hour) + Hour) % Hour);
}

struct LocalDay {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::string date;
};

LocalDay DayOf(std::int64_t time)
{
  const auto t = static_cast<std::time_t>(time);
  std::tm parts{};
  localtime_r(&t, &parts);
  const auto midnight = [&](int dayOffset) {
    std::tm at{};
    at.tm_year = parts.tm_year;
    at.tm_mon = parts.tm_mon;
    // mktime normalises a day past the month's end: 32 January becomes 1 February.
    at.tm_mday = parts.tm_mday + dayOffset;
    at.tm_isdst = -1; // whichever holds at that midnight
    return static_cast<std::int64_t>(std::mktime(&at));
  };
  char date[40];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
  return {.start = midnight(0), .end = midnight(1), .date = date};
}

} // namespace

TemperatureValue ReadTemperature(std::string_view payload, std::string_view field)
{
  // Centimetres are the payload's number as it stands.
  const PayloadValue value = ReadPayload(payload, field, Unit::Centimetre);
  if (!value.cm)
    return {.celsius = std::nullopt, .error = value.error};
  // Written as a negation so that NaN, which fails both comparisons, is refused too.
  if (!(*value.cm >= LowestCelsius && *value.cm <= HighestCelsius))
    return {.celsius = std::nullopt, .error = "keine Außentemperatur: erwartet °C von −60 bis 60"};
  return {.celsius = *value.cm, .error = {}};
}

double ClosedDay::KelvinDays() const { return KelvinDaysOfMeanTemperature(meanCelsius); }

void DailyTemperature::Add(std::int64_t timeUtc, double celsius)
{
  if (dayStart_ && timeUtc < *dayStart_)
    return;
  const std::int64_t hour = HourStart(timeUtc);
  // Must run before lastValue_ and lastTime_ change: the gap belongs to the old value.
  Settle(hour);
  AddToHour(hour, celsius);
  lastValue_ = celsius;
  lastTime_ = timeUtc;
  settledUntil_ = std::max(settledUntil_, hour + Hour);
}

void DailyTemperature::Interrupt(std::int64_t timeUtc)
{
  // The old value still stands for the hours before this one, so they are filled before it is
  // dropped.
  Settle(HourStart(timeUtc));
  lastValue_.reset();
}

void DailyTemperature::Settle(std::int64_t until)
{
  if (!lastValue_)
    return;
  const std::int64_t holdEnd = lastTime_ + HoldSeconds;
  std::int64_t hour = settledUntil_;
  // Only hours wholly over by `until` are filled, and only if they begin before the hold ends. A
  // value from 10:20 holds until 13:20, so it fills the hours from 11:00, 12:00 and 13:00, but not
  // 14:00.
  for (; hour + Hour <= until && hour < holdEnd; hour += Hour)
    if (!hours_.contains(hour))
      AddToHour(hour, *lastValue_);
  settledUntil_ = std::max(settledUntil_, hour);
}

void DailyTemperature::AddToHour(std::int64_t hourStart, double celsius)
{
  // Filled hours come through here as well, so a value held past midnight closes the old day and
  // opens the next.
  if (!dayStart_ || hourStart >= dayEnd_) {
    if (dayStart_)
      CloseHeld();
    LocalDay day = DayOf(hourStart);
    dayStart_ = day.start;
    dayEnd_ = day.end;
    date_ = std::move(day.date);
  }
  HourSum& hour = hours_[hourStart];
  hour.sum += celsius;
  ++hour.count;
}

void DailyTemperature::CloseHeld()
{
  ClosedDay day{.date = date_,
                .hours = static_cast<int>(hours_.size()),
                .hoursOfDay = static_cast<int>(std::lround(static_cast<double>(dayEnd_ - *dayStart_) / Hour)),
                .meanCelsius = 0.0,
                .counts = static_cast<int>(hours_.size()) >= LeastHoursOfDay};
  double sum = 0.0;
  // Readings of 4 and 6 in one hour and a single 7 in another give (5 + 7) / 2 = 6.
  for (const auto& [start, hour] : hours_)
    sum += hour.sum / hour.count;
  if (!hours_.empty())
    day.meanCelsius = sum / static_cast<double>(hours_.size());
  closed_.push_back(std::move(day));
  hours_.clear();
  // dayEnd_ keeps its old value, which is read only while dayStart_ is set.
  dayStart_.reset();
}

std::vector<ClosedDay> DailyTemperature::Due(std::int64_t now)
{
  // Fills the day's last silent hours before the day is closed, as they count towards its mean.
  Settle(now);
  if (dayStart_ && now >= dayEnd_)
    CloseHeld();
  return std::exchange(closed_, {});
}

std::vector<ClosedDay> DailyTemperature::Flush(std::int64_t now)
{
  std::vector<ClosedDay> days = Due(now);
  if (dayStart_) {
    CloseHeld();
    days.insert(days.end(), closed_.begin(), closed_.end());
    closed_.clear();
  }
  return days;
}

std::optional<std::int64_t> DailyTemperature::PendingEnd() const
{
  if (!dayStart_)
    return std::nullopt;
  return dayEnd_;
}

int DailyTemperature::HoursSoFar() const { return static_cast<int>(hours_.size()); }

} // namespace pegulon::mqtt
