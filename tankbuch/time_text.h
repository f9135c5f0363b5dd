// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Times of entries: UTC seconds in the store, local time in what a person
// reads, written and read the German way or as ISO 8601.

namespace pegulon {

std::int64_t NowUtc();

// "2026-12-22T07:30", "2026-12-22 07:30:15", "2026-12-22" (midnight),
// "22.12.2026 07:30", "1.9.26 8:00" or "22.12.2026" are local time; an ISO time ending in
// "Z" or an offset such as "+01:00" is taken as given. Nothing for any other
// text or an impossible date.
std::optional<std::int64_t> ParseEntryTime(std::string_view text);

// The same, telling why a local time is refused or what was made of it.
// A local time the change to summer time skips (02:30 on the last Sunday of
// March) does not exist and is refused, naming the time meant most likely;
// one the change back gives twice is taken the first time, with a note.
struct EntryTime {
  std::optional<std::int64_t> time; // UTC seconds
  std::string error;                // German, for a time that does not exist; empty for mere wrong text
  std::string note;                 // German, for a time that exists twice
};
EntryTime ReadEntryTime(std::string_view text);
// As people type a time, besides those forms: "1.9.2026 8:00", "1.9.26
// 8:00" (this century), "1.9. 8:00" (the latest 1 September at 8:00 that is
// not after now), "gestern 18:00", "heute 7:30", "vorgestern".
EntryTime ReadEntryTime(std::string_view text, std::int64_t now);

std::string UtcIsoText(std::int64_t time);        // 2026-12-01T07:00:00Z
std::string LocalIsoText(std::int64_t time);      // 2026-12-01T08:00:00+01:00
std::string LocalDateTimeText(std::int64_t time); // 01.12.2026 08:00
std::string LocalLongDateText(std::int64_t time); // 19. Februar 2027
std::string LocalIsoDateText(std::int64_t time);  // 2027-02-19

} // namespace pegulon
