// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/book_import.h"

#include "calc/number_text.h"
#include "tankbuch/entry_checks.h"
#include "tankbuch/time_text.h"
#include "text/csv_cell.h"
#include "text/outside_text.h"

#include <algorithm>
#include <optional>

namespace pegulon {

namespace {

// Fields separated by semicolons; a field in double quotes may hold
// semicolons and doubled quotes.
std::optional<std::vector<std::string>> Fields(std::string_view line)
{
  // Starting with one empty field means the result is never empty, so PlanCsvImport may read the
  // first field even of a line without a semicolon.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Within quotes, a doubled quote stands for one and both are consumed, so "a;b""c" gives
      // a;b"c. A single quote ends the quoted part; whatever follows before the next semicolon is
      // still added to the same field.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back().push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back().push_back(c);
      }
    } else if (c == '"' && fields.back().empty()) {
      // A quote opens a quoted part only while the field is still empty. Later in a field it is an
      // ordinary character, so 3" Rohr is kept as written.
      quoted = true;
    } else if (c == ';') {
      fields.emplace_back();
    } else {
      fields.back().push_back(c);
    }
  }
  // Lines are cut at the line break before they get here, so a quoted field cannot run on into the
  // next line.
  if (quoted)
    return std::nullopt;
  return fields;
}

std::string Trimmed(std::string_view text)
{
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::string Lower(std::string text)
{
  // Changes ASCII letters alone, whatever the locale, and leaves the bytes of UTF-8 characters as
  // they are.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

// The decimal comma, or a point from a spreadsheet set to English.
std::optional<double> Number(const std::string& text)
{
  if (const std::optional<double> value = NumberFromText(text))
    return value;
  // A second try is made only for a point without a comma: 12.5 becomes 12,5. In 1.234,5 the
  // replacement would yield 1,234,5, so such a text stands or falls with the first try.
  if (text.find(',') != std::string::npos || text.find('.') == std::string::npos)
    return std::nullopt;
  std::string comma = text;
  std::replace(comma.begin(), comma.end(), '.', ',');
  return NumberFromText(comma);
}

std::optional<bool> FromTop(const std::string& text)
{
  const std::string word = Lower(text);
  // The export leaves this cell empty for a reading not taken from the top, so empty has to mean
  // no. An unknown word gives no value, and the row is refused rather than read as no.
  if (word.empty() || word == "nein" || word == "0")
    return false;
  if (word == "ja" || word == "1" || word == "x")
    return true;
  return std::nullopt;
}

// Either error is filled, or exactly one of reading and delivery is set. PlanCsvImport relies on
// this when it takes a row with no error and no reading for a delivery.
struct RowOutcome {
  std::optional<ReadingInput> reading;
  std::optional<DeliveryInput> delivery;
  std::string error;
};

RowOutcome Wrong(std::string error)
{
  return RowOutcome{.reading = std::nullopt, .delivery = std::nullopt, .error = std::move(error)};
}

RowOutcome Row(const std::vector<std::string>& fields, const TankRecord& tank, std::int64_t now)
{
  // A row may be short: cells past its end read as empty, so "Peilung;2026-12-22T07:30;85" is a
  // reading not taken from the top and without a note. Cells after the seventh are not looked at.
  const auto field = [&](std::size_t i) { return i < fields.size() ? Trimmed(fields[i]) : std::string(); };
  const std::string kind = Lower(field(0));
  if (kind != "peilung" && kind != "lieferung")
    return Wrong(QuotedText(field(0)) + " ist weder Peilung noch Lieferung.");
  const EntryTime read = ReadEntryTime(field(1));
  if (!read.time)
    return Wrong(QuotedText(field(1)) + (read.error.empty()
                                             ? " ist keine Zeit (etwa 2026-12-22T07:30 oder 22.12.2026 07:30)."
                                             : ": " + read.error + "."));
  const std::optional<std::int64_t> time = read.time;
  const std::string note = OneLineNote(CsvCellText(field(6)));
  if (kind == "peilung") {
    const std::optional<double> height = Number(field(2));
    if (!height)
      return Wrong(QuotedText(field(2)) + " ist keine Höhe in cm.");
    const std::optional<bool> fromTop = FromTop(field(3));
    if (!fromTop)
      return Wrong(QuotedText(field(3)) + " in der Spalte „von oben“ ist weder ja noch nein.");
    const ReadingInput reading{.timeUtc = *time, .heightCm = *height, .fromTop = *fromTop, .note = note};
    if (std::string wrong = CheckReading(reading, tank, now); !wrong.empty())
      return Wrong(std::move(wrong));
    return RowOutcome{.reading = reading, .delivery = std::nullopt, .error = {}};
  }
  const std::optional<double> litres = Number(field(4));
  if (!litres)
    return Wrong(QuotedText(field(4)) + " ist keine Menge in Litern.");
  // An empty price cell means the price is not known. One that is filled but unreadable refuses
  // the whole row, so that a price is not lost unnoticed.
  std::optional<double> price;
  if (!field(5).empty()) {
    price = Number(field(5));
    if (!price)
      return Wrong(QuotedText(field(5)) + " ist kein Preis in EUR je 100 l.");
  }
  const DeliveryInput delivery{.timeUtc = *time, .litres = *litres, .pricePer100Litres = price, .note = note};
  if (std::string wrong = CheckDelivery(delivery, tank, now); !wrong.empty())
    return Wrong(std::move(wrong));
  return RowOutcome{.reading = std::nullopt, .delivery = delivery, .error = {}};
}

bool SameReading(const ReadingInput& a, const ReadingInput& b)
{
  // The note is left out, so a row that differs only in its note counts as the same reading.
  // Heights are compared exactly, without a tolerance.
  return a.timeUtc == b.timeUtc && a.heightCm == b.heightCm && a.fromTop == b.fromTop;
}

bool SameDelivery(const DeliveryInput& a, const DeliveryInput& b)
{
  // Price and note are left out: a row with another price for the same time and amount does not
  // change the stored delivery.
  return a.timeUtc == b.timeUtc && a.litres == b.litres;
}

std::string Count(std::size_t n, const char* one, const char* many)
{
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

// Each line is passed over, refused, counted as already there, or planned. A refused line does not
// stop the ones after it, and the log serves only for comparison.
ImportPlan PlanCsvImport(std::string_view csv, const TankLog& log, std::int64_t now)
{
  ImportPlan plan;
  // Spreadsheets often put a UTF-8 byte order mark first. Left in place it would be part of the
  // first cell, and the heading would not be recognised.
  if (csv.substr(0, 3) == "\xEF\xBB\xBF")
    csv.remove_prefix(3);
  int number = 0;
  while (!csv.empty()) {
    const std::size_t end = csv.find('\n');
    std::string_view line = csv.substr(0, end);
    // Without a final line break find gives npos; then the line is all that remains and everything
    // is removed, which ends the loop.
    csv.remove_prefix(end == std::string_view::npos ? csv.size() : end + 1);
    // Counted before blank lines are skipped, so the numbers match what an editor shows.
    ++number;
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (Trimmed(line).empty())
      continue;
    const auto fields = Fields(line);
    if (!fields) {
      plan.refused.push_back({number, "Ein Anführungszeichen wird nicht geschlossen."});
      continue;
    }
    if (number == 1 && Lower(Trimmed((*fields)[0])) == "art")
      continue; // the heading
    if (!IsUtf8(line)) {
      plan.refused.push_back({number, "Die Zeile ist kein gültiger UTF-8-Text."});
      continue;
    }
    if (Lower(Trimmed((*fields)[0])) == "heizperiode")
      continue; // a season the export sums up, no entry
    RowOutcome row = Row(*fields, log.tank, now);
    if (!row.error.empty()) {
      plan.refused.push_back({number, std::move(row.error)});
      continue;
    }
    if (row.reading) {
      const auto same = [&](const auto& other) { return SameReading(other, *row.reading); };
      // Compared with the log and with what is planned so far. A reading that stands twice in the
      // file and not in the log is planned once, and its second row raises alreadyThere.
      const bool there = std::any_of(log.readings.begin(), log.readings.end(),
                                     [&](const ReadingEntry& e) { return same(e.reading); }) ||
                         std::any_of(plan.readings.begin(), plan.readings.end(), same);
      if (there)
        ++plan.alreadyThere;
      else
        plan.readings.push_back(std::move(*row.reading));
    } else {
      const auto same = [&](const auto& other) { return SameDelivery(other, *row.delivery); };
      const bool there = std::any_of(log.deliveries.begin(), log.deliveries.end(),
                                     [&](const DeliveryEntry& e) { return same(e.delivery); }) ||
                         std::any_of(plan.deliveries.begin(), plan.deliveries.end(), same);
      if (there)
        ++plan.alreadyThere;
      else
        plan.deliveries.push_back(std::move(*row.delivery));
    }
  }
  return plan;
}

std::string ImportSummary(const ImportPlan& plan)
{
  std::string text;
  // The verb follows the sum of both counts: one reading and no delivery give "1 Peilung und 0
  // Lieferungen wird eingetragen."
  if (plan.readings.empty() && plan.deliveries.empty())
    text = "Nichts wird eingetragen.";
  else
    text = Count(plan.readings.size(), "Peilung", "Peilungen") + " und " +
           Count(plan.deliveries.size(), "Lieferung", "Lieferungen") +
           (plan.readings.size() + plan.deliveries.size() == 1 ? " wird" : " werden") + " eingetragen.";
  if (plan.alreadyThere > 0)
    text += " " + Count(static_cast<std::size_t>(plan.alreadyThere), "Zeile steht", "Zeilen stehen") +
            " schon im Tankbuch.";
  if (!plan.refused.empty())
    text += " " + Count(plan.refused.size(), "Zeile wird", "Zeilen werden") + " abgelehnt:";
  text += "\n";
  for (const RefusedLine& refused : plan.refused)
    text += "Zeile " + std::to_string(refused.line) + ": " + refused.reason + "\n";
  return text;
}

} // namespace pegulon
