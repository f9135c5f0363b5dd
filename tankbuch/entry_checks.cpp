// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/entry_checks.h"

#include "calc/number_text.h"
#include "chart/number_style.h"
#include "tankbuch/tank_content.h"
#include "tankbuch/time_text.h"
#include "text/outside_text.h"

#include <cmath>
#include <cstdlib>

namespace pegulon {

namespace {

// Judges tanks, readings and deliveries and returns the first fault found as a German sentence, or
// an empty text. CheckTank tests names and measures before it asks ContentOf for the full tank,
// whose litres then bound the reserve. CheckReading converts the measured height with FillHeightCm
// and lets the tank's content decide, and CheckDelivery compares with the full litres. The order
// of the tests matters, because later ones use values that earlier ones have proved.
constexpr std::size_t LongestName = 80;
constexpr std::size_t LongestNote = 500;
constexpr double MaxPrice = 1000.0; // EUR per 100 l

// Infinity and NaN fail as well as zero and negative values.
bool PositiveFinite(double value) { return std::isfinite(value) && value > 0.0; }

// Readings and deliveries are kept on the owner's computer, which no
// household had before 1980; an earlier time is a typing error or a clock
// that lost its battery. Degree days may be older.
constexpr int EarliestYear = 1980;

std::string CheckTime(std::int64_t time, std::int64_t now)
{
  // The local year, as the owner wrote the date; a time no calendar can show is older still.
  if (std::atoi(LocalIsoDateText(time).c_str()) < EarliestYear)
    return "Die Zeit " + LocalDateTimeText(time) + " liegt vor " + std::to_string(EarliestYear) +
           " und ist nicht glaubhaft.";
  if (time > now + AllowedFutureSeconds)
    return "Die Zeit " + LocalDateTimeText(time) + " liegt mehr als eine Minute in der Zukunft.";
  return {};
}

std::string CheckNote(const std::string& note)
{
  if (!IsUtf8(note))
    return "Die Notiz ist kein gültiger UTF-8-Text.";
  if (note.size() > LongestNote)
    return "Die Notiz ist länger als " + std::to_string(LongestNote) + " Zeichen.";
  // Line breaks become blanks; a C1 control or a bidirectional override
  // would reach a terminal or turn the text around, and is refused.
  if (NeedsEscaping(OneLineNote(note)))
    return "Die Notiz " + QuotedText(note) + " enthält Steuerzeichen.";
  return {};
}

} // namespace

std::string OneLineNote(std::string_view note)
{
  std::string line;
  line.reserve(note.size());
  // The cast matters where char is signed: bytes of UTF-8 letters such as "ü" would be negative,
  // fall below 0x20 and turn into blanks. Each byte is replaced singly, so a CR LF pair leaves two
  // blanks.
  for (const char c : note)
    line.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c);
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos)
    return {};
  const std::size_t last = line.find_last_not_of(' ');
  return line.substr(first, last - first + 1);
}

std::optional<double> FullLitres(const TankRecord& tank) { return ContentOf(tank).fullLitres; }

double FillHeightCm(const ReadingInput& reading, const chart::ContentSource& content)
{
  if (!reading.fromTop)
    return reading.heightCm;
  // With a full height of 150 cm, an air gap of 30 cm is a fill height of 120 cm. A gap larger
  // than the tank gives a negative height, which CheckReading refuses.
  return content.fullHeight - reading.heightCm;
}

ContentResult ReadingContent(const ReadingInput& reading, const chart::ContentSource& content)
{
  // An air gap from the top lies between none and the whole tank.
  if (reading.fromTop && !(reading.heightCm >= 0.0 && reading.heightCm <= content.fullHeight))
    return ContentResult{};
  const double fill = FillHeightCm(reading, content);
  if (!std::isfinite(fill))
    return ContentResult{};
  const ContentResult result = content.content(fill);
  if (result.kind != ContentKind::Full && result.kind != ContentKind::Partial)
    return ContentResult{.kind = result.kind};
  return result;
}

ReadingInput ClampedReading(ReadingInput reading, const chart::ContentSource& content)
{
  constexpr double ClampShare = 0.05;
  // At a full height of 200 cm the margin is 10 cm: -8 becomes 0, 207 becomes 200, and 211 stays
  // as it is. The measured value is moved, not the fill height, so for a reading from the top 0
  // means full.
  const double margin = ClampShare * content.fullHeight;
  if (reading.heightCm < 0.0 && reading.heightCm >= -margin)
    reading.heightCm = 0.0;
  else if (reading.heightCm > content.fullHeight && reading.heightCm <= content.fullHeight + margin)
    reading.heightCm = content.fullHeight;
  return reading;
}

namespace {

std::string CheckMeasures(const TankInput& tank)
{
  const TankShape& shape = tank.shape;
  if (shape.count < 1 || shape.count > MaxTankCount)
    return "Die Anzahl verbundener Tanks muss zwischen 1 und " + std::to_string(MaxTankCount) + " liegen.";
  if (tank.chart) {
    if (tank.chart->count != shape.count || !chart::IsMakerChart(tank.chart->chart))
      return "Die Peiltabelle des Tanks ist keine gültige Tabelle.";
    return {};
  }
  if (!PositiveFinite(shape.diameter))
    return "Der Durchmesser muss größer als 0 m sein.";
  if (shape.form == TankForm::Sphere)
    return {};
  const char* length = shape.form == TankForm::Upright ? "Die Höhe" : "Die Länge";
  if (!PositiveFinite(shape.length))
    return std::string(length) + " muss größer als 0 m sein.";
  if (shape.length < ShortestLength(shape.diameter, shape.ends))
    return std::string(length) + " ist kürzer als die beiden Böden: mindestens " +
           chart::WriteMessageNumber(ShortestLength(shape.diameter, shape.ends)) + " m.";
  return {};
}

} // namespace

std::string CheckTank(const TankInput& tank)
{
  const std::string name = OneLineNote(tank.name);
  if (name.empty())
    return "Der Tank braucht einen Namen.";
  if (name != tank.name)
    return "Der Name des Tanks darf keine Zeilenumbrüche, Steuerzeichen oder Leerzeichen am Rand enthalten.";
  if (!IsUtf8(name))
    return "Der Name des Tanks ist kein gültiger UTF-8-Text.";
  if (NeedsEscaping(name))
    return "Der Name des Tanks darf keine Zeilenumbrüche, Steuerzeichen oder Leerzeichen am Rand enthalten.";
  if (name.size() > LongestName)
    return "Der Name des Tanks ist länger als " + std::to_string(LongestName) + " Zeichen.";
  if (std::string wrong = CheckMeasures(tank); !wrong.empty())
    return wrong;
  const std::optional<double> full = ContentOf(tank.shape, tank.chart).fullLitres;
  if (!full || !PositiveFinite(*full))
    return "Der Inhalt dieses Tanks lässt sich nicht berechnen.";
  if (tank.reserveLitres &&
      !(std::isfinite(*tank.reserveLitres) && *tank.reserveLitres >= 0.0 && *tank.reserveLitres < *full))
    return "Die Reserve muss zwischen 0 l und dem vollen Tank (" + chart::WriteMessageNumber(std::round(*full)) +
           " l) liegen.";
  if (tank.energyKwhPerLitre && !PositiveFinite(*tank.energyKwhPerLitre))
    return "Der Energiegehalt muss größer als 0 kWh je Liter sein.";
  const ForecastSettings& forecast = tank.forecast;
  if (!(std::isfinite(forecast.hotWaterPercent) && forecast.hotWaterPercent >= 0.0 &&
        forecast.hotWaterPercent <= LongestHotWaterPercent))
    return "Der Anteil für Warmwasser muss zwischen 0 und " + chart::WriteMessageNumber(LongestHotWaterPercent) +
           " % liegen.";
  if (forecast.leadTimeDays < 0 || forecast.leadTimeDays > LongestLeadTimeDays)
    return "Die Lieferzeit muss zwischen 0 und " + std::to_string(LongestLeadTimeDays) + " Tagen liegen.";
  return {};
}

// These texts must match those in UseFromName exactly, or a name written here could not be read
// back.
std::string_view UseName(TankUse use) { return use == TankUse::Even ? "gleichmaessig" : "heizung"; }

std::optional<TankUse> UseFromName(std::string_view name)
{
  if (name == "heizung")
    return TankUse::Heating;
  if (name == "gleichmaessig")
    return TankUse::Even;
  return std::nullopt;
}

std::string CheckReading(const ReadingInput& reading, const TankRecord& tank, std::int64_t now)
{
  const double h = reading.heightCm;
  const chart::ContentSource content = ContentOf(tank);
  // The content itself judges a fill height, so that no height passes here
  // and then counts as overfull; an air gap from the top lies between none
  // and the whole tank.
  const ContentKind kind = ReadingContent(reading, content).kind;
  if (kind != ContentKind::Full && kind != ContentKind::Partial) {
    // A sensor from the top measures a distance: it is named as one, with
    // the fill height it would give.
    const double fill = FillHeightCm(reading, content);
    const std::string height = (reading.fromTop ? "Der Abstand von oben " : "Die Höhe ") +
                               (std::isfinite(h) ? chart::WriteMessageNumber(h) + " cm " : std::string());
    const std::string wouldGive = reading.fromTop && std::isfinite(fill)
                                      ? "; er gäbe eine Füllhöhe von " + chart::WriteMessageNumber(fill) + " cm."
                                      : std::string(".");
    if (tank.chart)
      return height + "liegt nicht zwischen der ersten und der letzten Zeile der Tabelle (" +
             chart::WriteMessageNumber(content.firstHeight) + " cm bis " +
             chart::WriteMessageNumber(content.fullHeight) + " cm)" + wouldGive;
    return height + "liegt nicht zwischen 0 cm und " +
           (tank.shape.form == TankForm::Upright ? "der Tankhöhe (" : "dem Durchmesser (") +
           chart::WriteMessageNumber(TankHeight(tank.shape) * 100.0) + " cm)" + wouldGive;
  }
  if (std::string wrong = CheckTime(reading.timeUtc, now); !wrong.empty())
    return wrong;
  return CheckNote(reading.note);
}

std::string CheckDelivery(const DeliveryInput& delivery, const TankRecord& tank, std::int64_t now)
{
  if (!PositiveFinite(delivery.litres))
    return "Die gelieferte Menge muss größer als 0 l sein.";
  // Against the full tank as the message shows it: its whole litres fit.
  if (const std::optional<double> full = FullLitres(tank); full && delivery.litres > std::round(*full))
    return "Die Lieferung von " + chart::WriteMessageNumber(delivery.litres) +
           " l ist mehr, als der ganze Tank fasst (" + chart::WriteMessageNumber(std::round(*full)) + " l).";
  // Heating oil has cost a few dozen euros for 100 l; a thousand is a typing error.
  if (delivery.pricePer100Litres && !(*delivery.pricePer100Litres >= 0.0 && *delivery.pricePer100Litres <= MaxPrice))
    return "Der Preis muss zwischen 0 und " + chart::WriteMessageNumber(MaxPrice) + " EUR je 100 l liegen.";
  if (std::string wrong = CheckTime(delivery.timeUtc, now); !wrong.empty())
    return wrong;
  return CheckNote(delivery.note);
}

} // namespace pegulon
