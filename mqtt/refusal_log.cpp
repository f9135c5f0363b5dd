// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/refusal_log.h"

#include "mqtt/event_log.h"
#include "text/outside_text.h"

namespace pegulon::mqtt {

namespace {

// Limits refusal messages topic by topic: Refused logs the first at once and starts a quiet
// second, then counts what follows. Say, reached through Tick or Flush, sums that up in one line,
// and NextLine tells when the next such line is due.
constexpr std::chrono::seconds Quiet{1};

} // namespace

void RefusalLog::Refused(const std::string& topic, const std::string& message, Clock::time_point now)
{
  Held& held = topics_[topic];
  // While something is held back, a new message joins it even after the second is over, so the
  // summary is never overtaken.
  if (held.count == 0 && now >= held.quietUntil) {
    LogEvent(message);
    held.quietUntil = now + Quiet;
    return;
  }
  ++held.count;
  held.latest = message;
}

void RefusalLog::Tick(Clock::time_point now) { Say(now, false); }

void RefusalLog::Flush() { Say(Clock::now(), true); }

void RefusalLog::Say(Clock::time_point now, bool all)
{
  for (auto& [topic, held] : topics_) {
    if (held.count == 0 || (!all && now < held.quietUntil))
      continue;
    LogEvent(held.count == 1 ? held.latest
                             : EscapedText(topic) + ": " + std::to_string(held.count) +
                                   " weitere Nachrichten verworfen, nicht einzeln gezeigt; zuletzt " + held.latest);
    held.count = 0;
    held.latest.clear();
    // The summary starts a quiet second of its own.
    held.quietUntil = now + Quiet;
  }
}

std::optional<RefusalLog::Clock::time_point> RefusalLog::NextLine() const
{
  std::optional<Clock::time_point> next;
  for (const auto& [topic, held] : topics_)
    if (held.count > 0 && (!next || held.quietUntil < *next))
      next = held.quietUntil;
  return next;
}

} // namespace pegulon::mqtt
