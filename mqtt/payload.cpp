// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/payload.h"

#include "chart/number_style.h"
#include "text/blanks.h"
#include "text/outside_text.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace pegulon::mqtt {

namespace {

// Sensors write the point, people the comma; either is one number here.
std::optional<double> ReadEitherNumber(std::string_view text)
{
  // Blanks are trimmed first, so both tries see the same text. The point is tried first; a text
  // that could be read either way therefore counts as written with a point.
  text = TrimmedBlanks(text);
  std::optional<double> number = chart::ReadNumber(text, chart::Separator::Point);
  if (!number)
    number = chart::ReadNumber(text, chart::Separator::Comma);
  return number;
}

// The factor that turns a value in this unit into centimetres, so 570 mm becomes 57 and 0.57 m
// does too.
double Scale(Unit unit)
{
  switch (unit) {
  case Unit::Millimetre:
    return 0.1;
  case Unit::Metre:
    return 100.0;
  case Unit::Centimetre:
    break;
  }
  return 1.0;
}

// Together with Value this keeps one rule for callers: either cm is set and error is empty, or cm
// is empty and error holds the reason.
PayloadValue Failed(std::string error) { return {.cm = std::nullopt, .error = std::move(error)}; }

PayloadValue Value(std::optional<double> number, Unit unit)
{
  if (!number)
    return Failed("keine Zahl");
  double cm = *number * Scale(unit);
  // 0,57 m times 100 is 56,99999999999999 in binary; no sensor resolves
  // a nanometre, so the converted value is rounded there.
  if (unit != Unit::Centimetre && std::isfinite(cm) && std::fabs(cm) < 1e9)
    cm = std::round(cm * 1e9) / 1e9;
  // Checked after the scaling, so it also catches a finite number that overflows on the way: 1e307
  // m times 100 is infinite.
  if (!std::isfinite(cm))
    return Failed("die Zahl ist zu groß");
  return {.cm = cm, .error = {}};
}

} // namespace

std::optional<Unit> UnitFromName(std::string_view name)
{
  if (name == "mm")
    return Unit::Millimetre;
  if (name == "cm")
    return Unit::Centimetre;
  if (name == "m")
    return Unit::Metre;
  return std::nullopt;
}

PayloadValue ReadPayload(std::string_view payload, std::string_view field, Unit unit)
{
  if (payload.size() > LargestPayload)
    return Failed("die Nachricht ist mit " + std::to_string(payload.size()) + " Bytes länger als " +
                  std::to_string(LargestPayload));
  if (TrimmedBlanks(payload).empty())
    return Failed("die Nachricht ist leer");
  if (field.empty())
    return Value(ReadEitherNumber(payload), unit);

  // The false turns exceptions off: broken JSON comes back as a discarded value, which the next
  // check turns into an error.
  const nlohmann::json json = nlohmann::json::parse(payload, nullptr, false);
  if (json.is_discarded())
    return Failed("kein JSON, erwartet ein Objekt mit dem Feld " + QuotedText(field));
  const nlohmann::json* at = &json;
  std::string_view path = field;
  // Takes one key per turn. For "sensor.mm" the first turn enters "sensor" and leaves "mm", the
  // second finds no dot and empties the path. A key that itself contains a dot can't be reached,
  // nor can an array element.
  while (!path.empty()) {
    const std::size_t dot = path.find('.');
    const std::string key(path.substr(0, dot));
    // Must come before the lookup below: on a const object, operator[] with a missing key is
    // undefined behaviour.
    if (!at->is_object() || !at->contains(key))
      return Failed("das Feld " + QuotedText(field) + " fehlt");
    at = &(*at)[key];
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  }
  if (at->is_number())
    return Value(at->get<double>(), unit);
  // A number held as text goes through the same reading as a plain payload, so "57,5" works here
  // too.
  if (at->is_string())
    return Value(ReadEitherNumber(at->get_ref<const std::string&>()), unit);
  return Failed("das Feld " + QuotedText(field) + " ist keine Zahl");
}

} // namespace pegulon::mqtt

namespace pegulon::mqtt {

std::string QuotedPayload(std::string_view payload)
{
  constexpr std::size_t Shown = 40;
  if (payload.size() <= Shown)
    return QuotedText(payload);
  return QuotedText(payload.substr(0, Shown)) + " (gekürzt, " + std::to_string(payload.size()) + " Bytes)";
}

} // namespace pegulon::mqtt
