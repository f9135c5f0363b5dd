// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/value_reader.h"

#include "tankbuch/time_text.h"
#include "text/outside_text.h"

namespace pegulon::cli {

// Turns option texts into numbers and times while keeping just the first error, so a caller can
// read several values in a row and look at Error() afterwards. Read and Time write error_ only
// while it is empty, and still return a value when the text is bad: 0 for an unreadable number,
// now for an unreadable time. ReadIfGiven takes an empty text as absent.
double ValueReader::Read(std::string_view name, std::string_view text, Sign sign)
{
  const std::optional<double> number = chart::ReadNumber(text, separator_);
  if (!error_.empty())
    return number.value_or(0.0);
  const std::string about = std::string(name) + " " + QuotedText(text) + ": ";
  if (!number)
    error_ = about + "keine gültige Zahl" +
             (separator_ == chart::Separator::Comma && text.find('.') != std::string_view::npos
                  ? " (Dezimalkomma verwenden, oder --punkt für den Dezimalpunkt)"
                  : "");
  else if (sign != Sign::Any && *number < 0.0)
    error_ = about + "der Wert darf nicht negativ sein";
  else if (sign == Sign::Positive && *number == 0.0)
    error_ = about + "der Wert muss größer als 0 sein";
  // A value refused for its sign comes back unchanged: -5 with Sign::Positive returns -5 and sets
  // error_.
  return number.value_or(0.0);
}

std::optional<double> ValueReader::ReadIfGiven(std::string_view name, const std::string& text, Sign sign)
{
  if (text.empty())
    return std::nullopt;
  return Read(name, text, sign);
}

std::int64_t ValueReader::Time(const std::string& text, std::int64_t now)
{
  if (text.empty())
    return now;
  const EntryTime read = ReadEntryTime(text, now);
  if (!read.time && error_.empty())
    error_ = "--zeit " + QuotedText(text) + ": " +
             (read.error.empty() ? "keine gültige Zeit, erwartet etwa 2026-12-22T07:30, 2026-12-22 oder "
                                   "22.12.2026 07:30"
                                 : read.error);
  // Replaced on each call with a text, so a time without a note clears an earlier one.
  note_ = read.note.empty() ? std::string() : "--zeit " + QuotedText(text) + ": " + read.note;
  return read.time.value_or(now);
}

} // namespace pegulon::cli
