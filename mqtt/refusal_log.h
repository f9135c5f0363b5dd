// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

// The refused payloads of a topic, at most one line a second: a sensor
// gone wrong, or someone flooding the topic with distinct bad payloads,
// never fills the journal. What is held back is counted and said once its
// second is over.

namespace pegulon::mqtt {

class RefusalLog {
public:
  using Clock = std::chrono::steady_clock;

  // message: the whole line, as the log would show it.
  void Refused(const std::string& topic, const std::string& message, Clock::time_point now);
  // Says what was held back for topics whose second is over.
  void Tick(Clock::time_point now);
  // Says what is held back at once, at the end.
  void Flush();
  // When Tick has something to say; nothing while nothing is held back.
  std::optional<Clock::time_point> NextLine() const;

private:
  struct Held {
    Clock::time_point quietUntil{};
    long count = 0;     // refused since the last line
    std::string latest; // the last of them
  };
  void Say(Clock::time_point now, bool all);

  std::map<std::string, Held> topics_; // the few topics the bridge reads
};

} // namespace pegulon::mqtt
