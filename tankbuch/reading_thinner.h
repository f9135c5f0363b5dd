// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <optional>

// A sensor's stream of readings thinned for the Tankbuch: the first reading
// is kept at once, after that one reading per period, the median of the
// period's readings, because an ultrasonic sensor jitters by a centimetre or
// two and a reading a minute would swamp the log. The MQTT bridge and
// --buch-peilung - keep readings through this one class.

namespace pegulon {

struct ThinnedReading {
  // The time of the period's last reading; on the bridge's clock always a
  // second after the reading kept before, as the Tankbuch keeps one reading
  // a time.
  std::int64_t timeUtc = 0;
  double value = 0.0;    // the median of the period's values
  std::size_t count = 0; // how many readings it stands for
  friend bool operator==(const ThinnedReading&, const ThinnedReading&) = default;
};

// Where a period's median falls on the second of the reading kept before.
enum class MedianTime {
  SecondLater, // the bridge's own clock: a second after it
  Own          // a stream's times as written: at it, for the Tankbuch to judge
};

class ReadingThinner {
public:
  // A period of 0 seconds keeps nothing at all.
  explicit ReadingThinner(std::int64_t periodSeconds, MedianTime medianTime = MedianTime::SecondLater)
      : period_(periodSeconds), medianTime_(medianTime)
  {
  }

  // Takes a reading; returns what is to be stored now: the very first
  // reading, or the median of the period that this reading's time ends.
  std::optional<ThinnedReading> Add(std::int64_t timeUtc, double value);
  // The median of the pending period once its end has come, for a clock
  // that ticks without readings.
  std::optional<ThinnedReading> Due(std::int64_t nowUtc);
  // The pending period's median, at the end of the stream or on a signal.
  std::optional<ThinnedReading> Flush();
  // When the pending period ends; nothing while nothing is pending.
  std::optional<std::int64_t> PendingEnd() const;

  // The width of the bins in which a period's readings are counted: a
  // sensor sending without pause fills as many bins as the tank has
  // hundredths of a centimetre, never more, and the period stays one entry.
  static constexpr double BinCm = 0.01;

private:
  ThinnedReading Kept(ThinnedReading reading);

  std::int64_t period_;
  MedianTime medianTime_;
  std::optional<std::int64_t> periodEnd_; // set by the first reading
  std::int64_t lastKept_ = 0;             // the time of the reading handed on last
  struct Bin {
    double first = 0.0; // the bin's first value, which the median gives back
    std::size_t count = 0;
  };
  std::map<std::int64_t, Bin> pending_; // by value in BinCm
  std::size_t pendingCount_ = 0;
  std::int64_t pendingLast_ = 0; // the time of the period's last reading
};

} // namespace pegulon
