// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An outside temperature sensor's values turned into each day's mean, the
// degree days of that day. A day is a local calendar day (23 or 25 hours
// across a change of summer time); its mean is the mean of its hourly means,
// so that a sensor that publishes every minute for an hour weighs no more
// than one that publishes once. A day counts when at least 18 of its hours
// have a value. Nothing here reads a clock or stores anything: the bridge
// gives the times and stores what a closed day yields.

namespace pegulon::mqtt {

inline constexpr int LeastHoursOfDay = 18;
// A sensor that publishes only on a change (Home Assistant's statestream)
// is quiet while the temperature stays: its last value stands for the hours
// after it that have none, for at most this long.
inline constexpr std::int64_t HoldSeconds = 3 * 3600;
// A value beyond these is a broken sensor, not weather.
inline constexpr double LowestCelsius = -60.0;
inline constexpr double HighestCelsius = 60.0;

struct TemperatureValue {
  std::optional<double> celsius;
  std::string error; // German, where there is none
};
// field: the dotted path into JSON, empty for a plain number.
TemperatureValue ReadTemperature(std::string_view payload, std::string_view field);

// A day whose end has passed, or the day held at a stop.
struct ClosedDay {
  std::string date;          // local, "2027-01-03"
  int hours = 0;             // with a value
  int hoursOfDay = 24;       // 23 or 25 across a change of summer time
  double meanCelsius = 0.0;  // of its hourly means
  bool counts = false;       // at least LeastHoursOfDay hours
  double KelvinDays() const; // Gt20/15 of the mean
};

class DailyTemperature {
public:
  // A measurement received at timeUtc. One from before the day held (the
  // clock set back) is ignored.
  void Add(std::int64_t timeUtc, double celsius);
  // The sensor said something that is no temperature: its last value no
  // longer stands for the hours after it.
  void Interrupt(std::int64_t timeUtc);
  // The days whose end has passed by now, oldest first, each once.
  std::vector<ClosedDay> Due(std::int64_t now);
  // At a stop: the days Due has not given yet, with the day held, closed as
  // it is.
  std::vector<ClosedDay> Flush(std::int64_t now);
  // The end of the day held, when Due has something to give; nothing while
  // nothing is held.
  std::optional<std::int64_t> PendingEnd() const;
  // Hours of the day held that have a value so far.
  int HoursSoFar() const;

private:
  struct HourSum {
    double sum = 0.0;
    int count = 0;
  };
  void AddToHour(std::int64_t hourStart, double celsius);
  void Settle(std::int64_t until);
  void CloseHeld();

  std::optional<std::int64_t> dayStart_; // of the day held, UTC
  std::int64_t dayEnd_ = 0;
  std::string date_;
  std::map<std::int64_t, HourSum> hours_; // by the hour's start, UTC
  std::optional<double> lastValue_;       // the last live value, while it stands
  std::int64_t lastTime_ = 0;
  std::int64_t settledUntil_ = 0; // hours before this have been held over where they had none
  std::vector<ClosedDay> closed_;
};

} // namespace pegulon::mqtt
