// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/time_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace pegulon {

// Converts between UTC seconds and the local or ISO texts people type and read. Reading goes in
// stages: the text is trimmed, a cursor takes it apart into calendar fields, the ranges are
// checked, and one last step turns the fields into an instant, using the offset typed or else the
// rules of the local zone. Relative days and dates without a year need the caller's present time
// and are resolved to a full date before that last step. Writing goes the other way, through
// broken-down time and strftime. Nothing is kept between calls, but local results depend on the
// time zone of the process.
std::int64_t NowUtc() { return static_cast<std::int64_t>(std::time(nullptr)); }

namespace {

constexpr std::int64_t SecondsPerDayInZone = 86400;

// A reading position that only moves forward. A failed Digits may already have consumed some
// digits, so callers give up on the text instead of trying another form from there.
struct TextCursor {
  std::string_view text;
  std::size_t at = 0;

  bool Done() const { return at == text.size(); }
  bool Take(char c)
  {
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  // One or two digits, as people write a day, a month or an hour.
  std::optional<int> ShortNumber()
  {
    const std::size_t start = at;
    int value = 0;
    // The cast matters: std::isdigit is undefined for negative values, which UTF-8 bytes can be as
    // plain char. A third digit stays unread, so in "123." the following Take('.') meets the 3 and
    // fails.
    while (at < text.size() && at - start < 2 && std::isdigit(static_cast<unsigned char>(text[at])))
      value = value * 10 + (text[at++] - '0');
    return at > start ? std::optional<int>(value) : std::nullopt;
  }
  // The digits up to the next non-digit, and how many they were.
  int DigitRun(int& value)
  {
    const std::size_t start = at;
    value = 0;
    // Nine digits at most keep value within an int. A longer run still reports 9, which is no
    // valid length for a year.
    while (at < text.size() && at - start < 9 && std::isdigit(static_cast<unsigned char>(text[at])))
      value = value * 10 + (text[at++] - '0');
    return static_cast<int>(at - start);
  }
  // Exactly count digits.
  std::optional<int> Digits(int count)
  {
    int value = 0;
    for (int i = 0; i < count; ++i) {
      if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at])))
        return std::nullopt;
      value = value * 10 + (text[at++] - '0');
    }
    return value;
  }
};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, as it indexes the table unchecked; callers test the month first.
int DaysInMonth(int year, int month)
{
  static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// Clock fields left at 0 make a date without a clock mean midnight.
struct Fields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::optional<int> offsetSeconds; // east of UTC; nothing: local time
  bool yearGiven = true;            // "1.9." has none: the latest such date that has been
};

// Takes "8:00", "08:00" or "07:30:15": the hour may have one digit, minutes and seconds need two.
// Only the form is checked here; the callers check the ranges, so "25:00" passes this step.
bool ReadClock(TextCursor& in, Fields& fields)
{
  const auto hour = in.ShortNumber();
  if (!hour || !in.Take(':'))
    return false;
  const auto minute = in.Digits(2);
  if (!minute)
    return false;
  fields.hour = *hour;
  fields.minute = *minute;
  if (in.Take(':')) {
    const auto second = in.Digits(2);
    if (!second)
      return false;
    fields.second = *second;
  }
  return true;
}

// Succeeds without consuming anything when no zone follows, leaving offsetSeconds empty. True
// therefore does not mean that a zone was found, and trailing text is caught later by Done().
bool ReadZone(TextCursor& in, Fields& fields)
{
  if (in.Take('Z')) {
    fields.offsetSeconds = 0;
    return true;
  }
  const bool east = in.Take('+');
  if (!east && !in.Take('-'))
    return true; // none: local time
  const auto hours = in.Digits(2);
  if (!hours)
    return false;
  // The result is ignored because the colon is optional: "+0100" and "+01:00" both give 3600.
  in.Take(':');
  const auto minutes = in.Digits(2);
  if (!minutes || *hours > 14 || *minutes > 59)
    return false;
  // Minutes take the sign of the hours: "-03:30" becomes -(3 * 3600 + 30 * 60) = -12600.
  fields.offsetSeconds = (east ? 1 : -1) * (*hours * 3600 + *minutes * 60);
  return true;
}

// Accepts a text only if it is consumed to the end. A dash as fifth character selects the ISO
// form; anything else is read as a German date, which may lack its year but never carries a zone.
std::optional<Fields> ReadFields(std::string_view text)
{
  TextCursor in{.text = text};
  Fields fields;
  if (text.size() >= 5 && text[4] == '-') {
    const auto year = in.Digits(4);
    const bool dash1 = in.Take('-');
    const auto month = in.Digits(2);
    const bool dash2 = in.Take('-');
    const auto day = in.Digits(2);
    // The reads above run on even after one has failed, since the cursor checks its bounds; a
    // single test here then covers them all.
    if (!year || !dash1 || !month || !dash2 || !day)
      return std::nullopt;
    fields.year = *year, fields.month = *month, fields.day = *day;
    if (!in.Done()) {
      if (!in.Take('T') && !in.Take(' '))
        return std::nullopt;
      if (!ReadClock(in, fields) || !ReadZone(in, fields))
        return std::nullopt;
    }
  } else {
    // 22.12.2026, 1.9.2026, 1.9.26 (this century) or 1.9. (no year)
    const auto day = in.ShortNumber();
    const bool dot1 = in.Take('.');
    const auto month = in.ShortNumber();
    const bool dot2 = in.Take('.');
    int year = 0;
    const int yearDigits = in.DigitRun(year);
    if (!day || !dot1 || !month || !dot2 || (yearDigits != 0 && yearDigits != 2 && yearDigits != 4))
      return std::nullopt;
    fields.yearGiven = yearDigits != 0;
    // "26" becomes 2026. The 1970 for a missing year is only a filler that yearGiven marks as
    // unusable.
    fields.year = yearDigits == 2 ? 2000 + year : yearDigits == 4 ? year : 1970;
    fields.month = *month, fields.day = *day;
    if (!in.Done()) {
      if (!in.Take(' '))
        return std::nullopt;
      while (in.Take(' ')) {
      }
      if (!ReadClock(in, fields))
        return std::nullopt;
    }
  }
  if (!in.Done())
    return std::nullopt;
  // Days are checked against 2000, a leap year, so that "29.2." passes here; the search for a year
  // later skips those without that day.
  if (!fields.yearGiven)
    return fields.month >= 1 && fields.month <= 12 && fields.day >= 1 &&
                   fields.day <= DaysInMonth(2000, fields.month) && fields.hour <= 23 && fields.minute <= 59
               ? std::optional<Fields>(fields)
               : std::nullopt;
  if (fields.year < 1970 || fields.month < 1 || fields.month > 12 || fields.day < 1 ||
      fields.day > DaysInMonth(fields.year, fields.month) || fields.hour > 23 || fields.minute > 59 ||
      fields.second > 59)
    return std::nullopt;
  return fields;
}

std::tm LocalParts(std::int64_t time)
{
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm parts{};
  localtime_r(&t, &parts);
  return parts;
}

// strftime returns 0 when the text does not fit, which would give an empty string; the numeric
// formats used here stay well below 64 characters.
std::string Formatted(const char* format, const std::tm& parts)
{
  std::array<char, 64> buffer{};
  const std::size_t length = std::strftime(buffer.data(), buffer.size(), format, &parts);
  return std::string(buffer.data(), length);
}

} // namespace

std::optional<std::int64_t> ParseEntryTime(std::string_view text) { return ReadEntryTime(text).time; }

namespace {

// Returns a view into the caller's text, so it is valid only as long as that text is.
std::string_view Trimmed(std::string_view text)
{
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// Declared ahead because both forms of ReadEntryTime call it before its body.
EntryTime TimeOf(const std::optional<Fields>& fields);

} // namespace

EntryTime ReadEntryTime(std::string_view text)
{
  const std::optional<Fields> fields = ReadFields(Trimmed(text));
  // Without a present time there is no year to choose, so "1.9." is refused here like wrong text,
  // with an empty error.
  if (!fields || !fields->yearGiven)
    return {};
  return TimeOf(fields);
}

EntryTime ReadEntryTime(std::string_view text, std::int64_t now)
{
  text = Trimmed(text);
  // "heute 8:00", "gestern 18:00", "vorgestern": a day counted back from today.
  static constexpr std::array<std::pair<std::string_view, int>, 3> days{
      {{"vorgestern", 2}, {"gestern", 1}, {"heute", 0}}};
  for (const auto& [word, back] : days) {
    // Only the typed letters are lowered, so the words in the table must be lower case for
    // "Gestern" to match.
    if (text.size() < word.size() || !std::equal(word.begin(), word.end(), text.begin(), [](char a, char b) {
          return a == std::tolower(static_cast<unsigned char>(b));
        }))
      continue;
    std::string_view clock = Trimmed(text.substr(word.size()));
    // After the word only a digit or the end will do; "gestern18:00" is accepted, "gestern abend"
    // is not.
    if (!clock.empty() && !std::isdigit(static_cast<unsigned char>(clock.front())))
      continue;
    // Noon keeps a day's step clear of the changes of summer time.
    const std::tm day = LocalParts(now - back * SecondsPerDayInZone + (12 - LocalParts(now).tm_hour) * 3600);
    Fields fields;
    fields.year = day.tm_year + 1900, fields.month = day.tm_mon + 1, fields.day = day.tm_mday;
    TextCursor in{.text = clock};
    // A word alone keeps the zero clock and means midnight at the start of that day. Nothing may
    // follow the clock, so a zone is refused.
    if (!clock.empty() &&
        (!ReadClock(in, fields) || !in.Done() || fields.hour > 23 || fields.minute > 59 || fields.second > 59))
      return {};
    return TimeOf(fields);
  }
  std::optional<Fields> fields = ReadFields(text);
  // Unreadable text goes through TimeOf too, which turns it into an empty result.
  if (!fields || fields->yearGiven)
    return TimeOf(fields);
  // No year: this year's date, or last year's where this year's is still to come.
  fields->year = LocalParts(now).tm_year + 1900;
  // Asked in January 2027, "29.2." skips 2027, 2026 and 2025, which have no such day, and ends at
  // 2024. The loop is bounded, so the search ends even where no year fits.
  for (int tries = 0; tries < 8; ++tries, --fields->year) {
    if (fields->day > DaysInMonth(fields->year, fields->month))
      continue; // 29.2. in a year that has none
    const EntryTime read = TimeOf(fields);
    // A time equal to now counts as past. One that the change to summer time skips is returned
    // with its error instead of being passed over for an earlier year.
    if (!read.time || *read.time <= now)
      return read;
  }
  return {};
}

namespace {

// Expects fields whose ranges are already checked. Without an offset it tries two candidate
// instants and tells an ordinary, a doubled and a skipped time apart by how many of them fit.
EntryTime TimeOf(const std::optional<Fields>& fields)
{
  if (!fields)
    return {};
  std::tm parts{};
  parts.tm_year = fields->year - 1900;
  parts.tm_mon = fields->month - 1;
  parts.tm_mday = fields->day;
  parts.tm_hour = fields->hour;
  parts.tm_min = fields->minute;
  parts.tm_sec = fields->second;
  // The clock read as if it were UTC; the real instant lies an offset away.
  const std::int64_t asUtc = static_cast<std::int64_t>(timegm(&parts));
  // A typed offset settles the instant by itself: 07:30+01:00 is 07:30 - 3600 s = 06:30 UTC, with
  // no look at the local zone.
  if (fields->offsetSeconds)
    return {.time = asUtc - *fields->offsetSeconds, .error = {}, .note = {}};

  // A zone changes its offset at most once within a day in practice: the
  // offsets a day before and a day after are the two a local clock can
  // stand for. An instant is the typed time where its own offset takes it
  // back to the typed clock.
  const auto offsetAt = [](std::int64_t time) { return static_cast<std::int64_t>(LocalParts(time).tm_gmtoff); };
  const std::int64_t before = asUtc - offsetAt(asUtc - SecondsPerDayInZone);
  const std::int64_t after = asUtc - offsetAt(asUtc + SecondsPerDayInZone);
  // In Germany, 02:30 on 29.03.2026 gives the candidates 01:30 and 00:30 UTC, which read 03:30 and
  // 01:30 on the local clock, so neither fits. On 25.10.2026 the candidates 00:30 and 01:30 UTC
  // both read 02:30, so both fit.
  const auto fits = [&](std::int64_t time) { return time + offsetAt(time) == asUtc; };
  const char* clockFormat = fields->second != 0 ? "%H:%M:%S" : "%H:%M";
  const std::string typed = Formatted(clockFormat, parts);
  const std::string date = Formatted("%d.%m.%Y", parts);
  // These two flags only choose the wording; a change of offset for another reason is called
  // "Zeitumstellung".
  const bool summerBefore = LocalParts(asUtc - SecondsPerDayInZone).tm_isdst > 0;
  const bool summerAfter = LocalParts(asUtc + SecondsPerDayInZone).tm_isdst > 0;
  // On ordinary days both candidates are the same instant and both fit; without the inequality
  // each such time would get the note.
  if (fits(before) && fits(after) && before != after) {
    const std::int64_t first = std::min(before, after);
    return {.time = first,
            .error = {},
            .note = typed + " gibt es am " + date + " zweimal (" +
                    (summerBefore && !summerAfter ? "Ende der Sommerzeit" : "Zeitumstellung") +
                    "); genommen ist das erste Mal (" + LocalIsoText(first) + "), das zweite wäre " +
                    LocalIsoText(std::max(before, after)) + "."};
  }
  if (fits(before))
    return {.time = before, .error = {}, .note = {}};
  // Reached for instance at noon on the day summer time begins, when the offset of the day before
  // no longer holds.
  if (fits(after))
    return {.time = after, .error = {}, .note = {}};
  // In the gap: the time meant is the typed one moved on by the gap, as
  // the clock on the wall was.
  return {.time = std::nullopt,
          .error = typed + " gibt es am " + date + " nicht (" +
                   (!summerBefore && summerAfter ? "Sommerzeit" : "Zeitumstellung") + "); gemeint ist wohl " +
                   Formatted(clockFormat, LocalParts(before)),
          .note = {}};
}

} // namespace

std::string UtcIsoText(std::int64_t time)
{
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm parts{};
  gmtime_r(&t, &parts);
  return Formatted("%Y-%m-%dT%H:%M:%SZ", parts);
}

std::string LocalIsoText(std::int64_t time)
{
  const std::tm parts = LocalParts(time);
  const long offset = parts.tm_gmtoff;
  // The sign is split off first, as a negative value would put a minus into both numbers. An
  // offset of -12600 s gives 210 minutes and prints "-03:30".
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  std::array<char, 48> zone{};
  std::snprintf(zone.data(), zone.size(), "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return Formatted("%Y-%m-%dT%H:%M:%S", parts) + zone.data();
}

std::string LocalDateTimeText(std::int64_t time) { return Formatted("%d.%m.%Y %H:%M", LocalParts(time)); }

std::string LocalLongDateText(std::int64_t time)
{
  // The names stand here because strftime's %B follows the locale of the process.
  static constexpr std::array<const char*, 12> months = {"Januar",    "Februar", "März",     "April",
                                                         "Mai",       "Juni",    "Juli",     "August",
                                                         "September", "Oktober", "November", "Dezember"};
  const std::tm parts = LocalParts(time);
  return std::to_string(parts.tm_mday) + ". " + months[static_cast<std::size_t>(parts.tm_mon)] + " " +
         std::to_string(parts.tm_year + 1900);
}

std::string LocalIsoDateText(std::int64_t time) { return Formatted("%Y-%m-%d", LocalParts(time)); }

} // namespace pegulon
