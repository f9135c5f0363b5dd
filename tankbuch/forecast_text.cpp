// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/forecast_text.h"

#include "tankbuch/heating_seasons.h"
#include "tankbuch/report_numbers.h"
#include "tankbuch/time_text.h"
#include "text/outside_text.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace pegulon {

namespace {

// Whole percent, one decimal below 10 as 2,5 %.
std::string PercentText(double percent, bool decimalPoint)
{
  // With one decimal, 9.95 and above would round to 10.0, so the switch to whole numbers sits
  // there and not at 10: 9.96 comes out as 10, while 9.9 keeps its decimal.
  return percent < 9.95 ? PerDayText(percent, decimalPoint) : RoundedText(percent, 0, decimalPoint);
}

// Takes the calendar days of Forecast::daysLeft, which is 0 on and below the reserve as well as
// when the reserve is met today; all of these read "heute".
std::string DaysText(int days)
{
  if (days == 0)
    return "heute";
  return "noch " + std::to_string(days) + (days == 1 ? " Tag" : " Tage");
}

// These keys are the values of "prognose" in the JSON, so scripts depend on their spelling. The
// switch has no default, which lets a compiler that checks enum switches point out a new kind left
// without a key.
const char* KindKey(ForecastKind kind)
{
  switch (kind) {
  case ForecastKind::Reaches:
    return "reicht";
  case ForecastKind::ReserveReached:
    return "reserve_erreicht";
  case ForecastKind::BeyondTenYears:
    return "ueber_zehn_jahre";
  case ForecastKind::TooFewReadings:
    return "zu_wenige_peilungen";
  case ForecastKind::NotFalling:
    return "kein_verbrauch";
  case ForecastKind::CannotCompute:
    break;
  }
  return "nicht_berechenbar";
}

} // namespace

std::string ConsumptionLine(const char* title, const Consumption& period, bool decimalPoint, bool grouped)
{
  // Grouping takes precedence: with grouped set, decimalPoint no longer affects the whole-number
  // quantities, only the daily rate, the days and the cost.
  const auto litres = [&](double value) { return grouped ? GroupedText(value) : RoundedText(value, 0, decimalPoint); };
  // Tested before known, so that a period that is too short gets its own reason and not the
  // general one about too few readings.
  if (period.tooShort)
    return std::string(title) + ": zu kurz für einen Verbrauch (die Peilungen liegen weniger als 12 Stunden "
                                "auseinander)\n";
  if (!period.known)
    return std::string(title) + ": zu wenige Peilungen\n";
  // A negative use means the content rose. The sign is turned for the text, so -40 reads as a rise
  // of 40 l, and rate, energy and cost are left out because they would say nothing here.
  if (period.litres < 0.0)
    return std::string(title) + ": kein Verbrauch zu erkennen, der Inhalt ist ohne Lieferung um " +
           litres(-period.litres) + " l gestiegen\n";
  std::string line = std::string(title) + ": " + PerDayText(period.litresPerDay, decimalPoint) + " l am Tag, " +
                     litres(period.litres) + " l in " + RoundedText(period.days, 1, decimalPoint) + " Tagen";
  if (period.energyKwh)
    line += ", " + litres(*period.energyKwh) + " kWh";
  // The explicit std::string is needed: the literal and the result of the conditional are both
  // character pointers, which cannot be added. The ≈ marks a cost that is partly or wholly an
  // estimate.
  if (period.cost)
    line += std::string(", ") + (period.costEstimated ? "≈" : "") + RoundedText(*period.cost, 2, decimalPoint) + " EUR";
  return line + "\n";
}

std::string ConsumptionLines(const DerivedLog& derived, bool decimalPoint)
{
  // sinceLastDelivery is filled even where there was no delivery; it then starts at the first
  // reading, and only the title has to change.
  return ConsumptionLine("Verbrauch der letzten 30 Tage", derived.last30Days, decimalPoint) +
         ConsumptionLine(derived.lastDelivery ? "Verbrauch seit der letzten Lieferung"
                                              : "Verbrauch seit der ersten Peilung",
                         derived.sinceLastDelivery, decimalPoint);
}

nlohmann::json ConsumptionJson(const Consumption& period)
{
  // Only known is looked at here. Unlike the text line, a rise without delivery is passed on as
  // negative litres, so a script has to look at the sign.
  if (!period.known)
    return nullptr;
  nlohmann::json json = {{"von", UtcIsoText(period.from)},
                         {"bis", UtcIsoText(period.to)},
                         {"tage", Rounded15(period.days)},
                         {"liter", Rounded15(period.litres)},
                         {"liter_pro_tag", Rounded15(period.litresPerDay)}};
  // An unknown energy or cost is written as null, not left out, so the object has the same keys
  // for every known period. Both arms are wrapped in json because the conditional needs one common
  // type.
  json["kwh"] = period.energyKwh ? nlohmann::json(Rounded15(*period.energyKwh)) : nlohmann::json(nullptr);
  json["kosten_eur"] = period.cost ? nlohmann::json(Rounded15(*period.cost)) : nlohmann::json(nullptr);
  // False without a cost, whatever costEstimated says.
  json["kosten_geschaetzt"] = period.cost && period.costEstimated;
  return json;
}

namespace {

std::string OrderClause(const Forecast& forecast)
{
  // Quantities come in steps of 100 l and 0 stands for no order, so anything below one step yields
  // no clause. ForecastAsJson uses the same limit, which keeps sentence and fields in agreement.
  if (forecast.orderLitres < OrderRoundingLitres)
    return {};
  const std::string litres = " rund " + GroupedText(forecast.orderLitres) + " l";
  // Once the order time has passed, its date would lie behind the reader, so the clause asks for
  // an order now and names no date.
  if (forecast.orderNow)
    return "; bestellen Sie jetzt" + litres;
  return "; bestellen Sie bis etwa " + LocalLongDateText(forecast.orderTime) + litres;
}

// ", zu 80 % zwischen 12. Februar und 3. März 2027", nothing where the
// range is that one day.
std::string RangeClause(const Forecast& forecast)
{
  // The comparisons below work on the finished date texts, so times on the same local day count as
  // equal. Cutting the year relies on each text ending in a space and four digits: "12. Februar
  // 2027" and "3. März 2027" share their last four characters, so the first loses five and becomes
  // "12. Februar". From December 2026 to January 2027 both years stay.
  const std::string from = LocalLongDateText(forecast.earliestTime);
  const std::string to = LocalLongDateText(forecast.latestTime);
  const std::string date = LocalLongDateText(forecast.reserveTime);
  // Has to come before latestTime is used for the wording: beyond the horizon there is no end date
  // to print.
  if (forecast.latestBeyondTenYears)
    return ", zu 80 % zwischen " + from + " und mehr als zehn Jahren";
  if (from == date && to == date)
    return {};
  // The year once where both dates share it.
  const std::string shortFrom =
      from.substr(from.size() - 4) == to.substr(to.size() - 4) ? from.substr(0, from.size() - 5) : from;
  return ", zu 80 % zwischen " + shortFrom + " und " + to;
}

} // namespace

// withDays matters only for the two kinds with a reserve date. BeyondTenYears gives the rate
// regardless, as it has no date to show instead.
std::string ForecastSentence(const Forecast& forecast, bool decimalPoint, bool withDays)
{
  const std::string perDay = PerDayText(forecast.litresPerDay, decimalPoint) + " l am Tag";
  switch (forecast.kind) {
  case ForecastKind::Reaches:
    // Each optional part brings its own leading separator (a comma, a space with a bracket, a
    // semicolon), so an empty one leaves no gap, and the full stop is added last.
    return "Der Vorrat reicht bis etwa " + LocalLongDateText(forecast.reserveTime) + RangeClause(forecast) +
           (withDays ? " (" + DaysText(forecast.daysLeft) + ", " + perDay + ")" : std::string()) +
           OrderClause(forecast) + ".";
  case ForecastKind::ReserveReached:
    return "Der Vorrat ist bis auf die Reserve von " + GroupedText(forecast.reserveLitres) + " l verbraucht" +
           (withDays ? " (" + perDay + ")" : std::string()) + OrderClause(forecast) + ".";
  case ForecastKind::BeyondTenYears:
    return "Der Vorrat reicht noch mehr als zehn Jahre (" + perDay + ").";
  // The limits are written out in the text and not taken from LeastHistorySeconds, LeastFallCm and
  // FitWindowSeconds. Whoever changes those constants has to change this sentence too.
  case ForecastKind::TooFewReadings:
    return "Keine Prognose: zu wenig Peilungen für eine Prognose; dafür braucht es Peilungen aus den letzten 365 "
           "Tagen über mindestens 3 Tage, in denen der Ölstand um mindestens 2 cm gefallen ist.";
  case ForecastKind::NotFalling:
    return "Keine Prognose: der Inhalt ist in den letzten 365 Tagen nicht gesunken.";
  case ForecastKind::CannotCompute:
    break;
  }
  return "Keine Prognose: der Inhalt dieses Tanks lässt sich nicht berechnen.";
}

std::string ModelText(const Forecast& forecast, bool decimalPoint)
{
  const UseModel& model = forecast.model;
  std::string text;
  // An even use has no heating part, so neither the hot-water share nor the degree days have any
  // bearing on it and both are left out.
  if (model.use == TankUse::Even) {
    text = "gleichmäßiger Verbrauch";
  } else {
    text = "Heizung, Warmwasser " + PercentText(model.hotWaterPercent, decimalPoint) + " %";
    // Three cases: the readings moved the share, so the fitted value and its spread follow the set
    // one; there is a fit but it kept the set share, which is explained, for example "(vorgegeben:
    // 3 Wochen Peilungen trennen …)"; or nothing was fitted, and the set share stands alone.
    if (model.fittedHotWaterPercent)
      text += " (aus " + HistoryText(model.historyDays) + " Peilungen " +
              PercentText(*model.fittedHotWaterPercent, decimalPoint) + " % ± " +
              RoundedText(model.hotWaterSpreadPoints, 0, decimalPoint) + ")";
    else if (model.fitted)
      text += " (vorgegeben: " + HistoryText(model.historyDays) +
              " Peilungen trennen das Warmwasser nicht von der Heizung)";
    text += ", " + WeatherText(model);
  }
  return text + ", Lieferzeit " + std::to_string(forecast.leadTimeDays) +
         (forecast.leadTimeDays == 1 ? " Tag" : " Tage");
}

std::string ForecastAsText(const TankLog& log, const DerivedLog& derived, bool decimalPoint)
{
  // Finds the seasons itself. A caller that already holds them uses the other overload and saves a
  // second pass over the readings.
  return ForecastAsText(log, derived, HeatingSeasons(log, derived), decimalPoint);
}

std::string ForecastAsText(const TankLog& log, const DerivedLog& derived, const std::vector<HeatingSeason>& seasons,
                           bool decimalPoint)
{
  std::string text = ForecastSentence(derived.forecast, decimalPoint) + "\n";
  text +=
      "Tank " + QuotedText(log.tank.name) + ", Reserve " + RoundedText(derived.reserveLitres, 0, decimalPoint) + " l";
  // Walks backwards to the newest reading with a content, skipping those without. The test comes
  // before the decrement, so the unsigned index runs from size - 1 to 0 and an empty list ends at
  // once without wrapping. derived.readings and log.readings must match index for index, as the
  // time is taken from the log.
  for (std::size_t i = derived.readings.size(); i-- > 0;)
    if (derived.readings[i].litres) {
      const std::int64_t time = log.readings[i].reading.timeUtc;
      text +=
          ", zuletzt " + RoundedText(*derived.readings[i].litres, 0, decimalPoint) + " l am " + LocalDateTimeText(time);
      // What came after it counts in the forecast too.
      double since = 0.0;
      // Strictly later than the reading: a delivery at the very same second is not added. All
      // deliveries are summed, so their order does not matter.
      for (const DeliveryEntry& entry : log.deliveries)
        since += entry.delivery.timeUtc > time ? entry.delivery.litres : 0.0;
      if (since > 0.0)
        text += ", danach " + RoundedText(since, 0, decimalPoint) + " l geliefert";
      // Without this, older readings would be appended as well.
      break;
    }
  text += "\n";
  text += "Modell: " + ModelText(derived.forecast, decimalPoint) + "\n";
  text += ConsumptionLines(derived, decimalPoint);
  // The table is empty when there are no seasons; the blank line before it is then left out too.
  if (const std::string table = SeasonsAsText(seasons, decimalPoint); !table.empty())
    text += "\n" + table;
  return text;
}

std::string HistoryText(double days)
{
  // Days are cut off, not rounded, so 13.9 days read as 13 and a history is not made longer than
  // it is. The forms are dative, to follow "aus" in ModelText.
  if (days < 14.0) {
    const long whole = std::lround(std::floor(days));
    return std::to_string(whole) + (whole == 1 ? " Tag" : " Tagen");
  }
  // Weeks and months are rounded. Each unit begins where it already gives 2 (14 / 7 = 2, 61 /
  // 30.44 ≈ 2.0), so neither needs a singular. Just below the limit, 60 days give 60 / 7 ≈ 8.6,
  // hence 9 weeks.
  if (days < 61.0)
    return std::to_string(std::lround(days / 7.0)) + " Wochen";
  return std::to_string(std::lround(days / 30.44)) + " Monaten";
}

std::string WeatherText(const UseModel& model)
{
  const std::string normal = NormalYearText(model.normal);
  // With no measured day the normal year covers everything, so the "sonst" that sets it apart from
  // measured days is dropped.
  if (model.measuredDays == 0)
    return "Gradtage: keine gemessen, " + normal;
  return "Gradtage: " + std::to_string(model.measuredDays) + (model.measuredDays == 1 ? " Tag" : " Tage") +
         " gemessen, sonst " + normal;
}

nlohmann::json ModelJson(const Forecast& forecast)
{
  const UseModel& model = forecast.model;
  const bool heating = model.use == TankUse::Heating;
  nlohmann::json json = {{"nutzung", heating ? "heizung" : "gleichmaessig"},
                         {"warmwasser_prozent", Rounded15(model.hotWaterPercent)},
                         {"intervalle", model.intervals}};
  // Null means that the set share was kept, not that it was fitted to the same value;
  // "warmwasser_verwendet_prozent" below gives the share actually used in either case.
  json["warmwasser_angepasst_prozent"] =
      model.fittedHotWaterPercent ? nlohmann::json(Rounded15(*model.fittedHotWaterPercent)) : nlohmann::json(nullptr);
  json["grundlast_l_pro_tag"] =
      model.fitted ? nlohmann::json(Rounded15(model.baseLitresPerDay)) : nlohmann::json(nullptr);
  // Null for an even use, where K is 0 by definition and no result of the fit.
  json["l_pro_promille"] =
      model.fitted && heating ? nlohmann::json(Rounded15(model.litresPerMille)) : nlohmann::json(nullptr);
  json["warmwasser_verwendet_prozent"] = Rounded15(model.usedHotWaterPercent);
  // True also for a heating tank without any fit, since the model then runs on the set share. An
  // even use gives false.
  json["warmwasser_vorgabe_verwendet"] = heating && !model.fittedHotWaterPercent;
  json["warmwasser_streuung_prozentpunkte"] =
      model.fitted && heating ? nlohmann::json(Rounded15(model.hotWaterSpreadPoints)) : nlohmann::json(nullptr);
  json["peilungen_tage"] = Rounded15(model.historyDays);
  json["gradtage_gemessen_tage"] = model.measuredDays;
  json["normaljahr"] = {{"kd", Rounded15(model.normal.Total())},
                        {"importierte_jahre", model.normal.wholeYears},
                        {"quelle", model.normal.wholeYears > 0 ? "importiert" : "eingebaut"}};
  return json;
}

std::string ForecastAsJson(const TankLog& log, const DerivedLog& derived)
{
  return ForecastAsJson(log, derived, HeatingSeasons(log, derived));
}

std::string ForecastAsJson(const TankLog& log, const DerivedLog& derived, const std::vector<HeatingSeason>& seasons)
{
  const Forecast& forecast = derived.forecast;
  // Two groups of kinds steer the nulls: dated ones have a reserve date, ahead or already passed,
  // and falling ones have a use above none. The keys stay the same for every kind; only values
  // turn to null.
  const bool dated = forecast.kind == ForecastKind::Reaches || forecast.kind == ForecastKind::ReserveReached;
  const bool falling = dated || forecast.kind == ForecastKind::BeyondTenYears;
  nlohmann::json json = {{"tank", log.tank.name},
                         {"prognose", KindKey(forecast.kind)},
                         {"text", ForecastSentence(forecast)},
                         {"reserve_l", Rounded15(derived.reserveLitres)},
                         {"peilungen", forecast.model.readingsUsed}};
  json["datum"] = dated ? nlohmann::json(LocalIsoDateText(forecast.reserveTime)) : nlohmann::json(nullptr);
  json["zeit_utc"] = dated ? nlohmann::json(UtcIsoText(forecast.reserveTime)) : nlohmann::json(nullptr);
  json["datum_von"] = dated ? nlohmann::json(LocalIsoDateText(forecast.earliestTime)) : nlohmann::json(nullptr);
  // Needs its own condition: a range can begin at a known date and still end beyond ten years, and
  // then only this end is null.
  json["datum_bis"] = dated && !forecast.latestBeyondTenYears ? nlohmann::json(LocalIsoDateText(forecast.latestTime))
                                                              : nlohmann::json(nullptr);
  json["tage"] = dated ? nlohmann::json(forecast.daysLeft) : nlohmann::json(nullptr);
  // NotFalling reports its rate as well, because there the lack of use is the result. With too few
  // readings or no computable content there is no rate to report.
  json["liter_pro_tag"] = falling || forecast.kind == ForecastKind::NotFalling
                              ? nlohmann::json(Rounded15(forecast.litresPerDay))
                              : nlohmann::json(nullptr);
  json["verbrauch_30_tage"] = ConsumptionJson(derived.last30Days);
  json["verbrauch_seit_lieferung"] = ConsumptionJson(derived.sinceLastDelivery);
  json["letzte_lieferung_utc"] =
      derived.lastDelivery ? nlohmann::json(UtcIsoText(*derived.lastDelivery)) : nlohmann::json(nullptr);
  // An order needs a reserve date to count back from and at least one step of 100 l. All order
  // fields hang on this one flag, so they are filled or empty together.
  const bool order = dated && forecast.orderLitres >= OrderRoundingLitres;
  json["bestellen_bis"] = order ? nlohmann::json(LocalIsoDateText(forecast.orderTime)) : nlohmann::json(nullptr);
  json["bestellen_bis_utc"] = order ? nlohmann::json(UtcIsoText(forecast.orderTime)) : nlohmann::json(nullptr);
  json["bestellen_jetzt"] = order && forecast.orderNow;
  json["bestellmenge_l"] = order ? nlohmann::json(forecast.orderLitres) : nlohmann::json(nullptr);
  json["lieferung_erwartet"] =
      order ? nlohmann::json(LocalIsoDateText(forecast.deliveryTime)) : nlohmann::json(nullptr);
  json["lieferzeit_tage"] = forecast.leadTimeDays;
  json["modell"] = ModelJson(forecast);
  json["heizperioden"] = SeasonsJson(seasons);
  // No indentation, so the object stays on one line, and characters beyond ASCII are kept as
  // UTF-8. The replace handler matters for the tank's name: a byte that is not valid UTF-8 becomes
  // a replacement character, where the default handler would throw.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace pegulon
