// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/forecast_text.h"

#include "tankbuch/report_numbers.h"
#include "tankbuch/time_text.h"
#include "text/outside_text.h"

#include <nlohmann/json.hpp>

namespace pegulon {

namespace {

std::string DaysText(int days)
{
  if (days == 0)
    return "heute";
  return "noch " + std::to_string(days) + (days == 1 ? " Tag" : " Tage");
}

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

std::string ConsumptionLine(const char* title, const Consumption& period, bool decimalPoint)
{
  if (!period.known)
    return std::string(title) + ": zu wenige Peilungen\n";
  std::string line = std::string(title) + ": " + PerDayText(period.litresPerDay, decimalPoint) + " l am Tag, " +
                     RoundedText(period.litres, 0, decimalPoint) + " l in " +
                     RoundedText(period.days, 1, decimalPoint) + " Tagen";
  if (period.energyKwh)
    line += ", " + RoundedText(*period.energyKwh, 0, decimalPoint) + " kWh";
  if (period.cost)
    line += ", " + RoundedText(*period.cost, 2, decimalPoint) + " EUR";
  return line + "\n";
}

std::string ConsumptionLines(const DerivedLog& derived, bool decimalPoint)
{
  return ConsumptionLine("Verbrauch der letzten 30 Tage", derived.last30Days, decimalPoint) +
         ConsumptionLine(derived.lastDelivery ? "Verbrauch seit der letzten Lieferung"
                                              : "Verbrauch seit der ersten Peilung",
                         derived.sinceLastDelivery, decimalPoint);
}

nlohmann::json ConsumptionJson(const Consumption& period)
{
  if (!period.known)
    return nullptr;
  nlohmann::json json = {{"von", UtcIsoText(period.from)},
                         {"bis", UtcIsoText(period.to)},
                         {"tage", Rounded15(period.days)},
                         {"liter", Rounded15(period.litres)},
                         {"liter_pro_tag", Rounded15(period.litresPerDay)}};
  json["kwh"] = period.energyKwh ? nlohmann::json(Rounded15(*period.energyKwh)) : nlohmann::json(nullptr);
  json["kosten_eur"] = period.cost ? nlohmann::json(Rounded15(*period.cost)) : nlohmann::json(nullptr);
  return json;
}

std::string ForecastSentence(const Forecast& forecast, bool decimalPoint)
{
  const std::string perDay = PerDayText(forecast.litresPerDay, decimalPoint) + " l am Tag";
  switch (forecast.kind) {
  case ForecastKind::Reaches:
    return "Der Vorrat reicht bis etwa " + LocalLongDateText(forecast.reserveTime) + " (" +
           DaysText(forecast.daysLeft) + ", " + perDay + ").";
  case ForecastKind::ReserveReached:
    return "Der Vorrat ist bis auf die Reserve von " + RoundedText(forecast.reserveLitres, 0, decimalPoint) +
           " l verbraucht (" + perDay + ").";
  case ForecastKind::BeyondTenYears:
    return "Der Vorrat reicht noch mehr als zehn Jahre (" + perDay + ").";
  case ForecastKind::TooFewReadings:
    return "Keine Prognose: seit der letzten Lieferung gibt es weniger als zwei Peilungen.";
  case ForecastKind::NotFalling:
    return "Keine Prognose: der Inhalt sinkt seit der letzten Lieferung nicht.";
  case ForecastKind::CannotCompute:
    break;
  }
  return "Keine Prognose: der Inhalt dieses Tanks lässt sich nicht berechnen.";
}

std::string ForecastAsText(const TankLog& log, const DerivedLog& derived, bool decimalPoint)
{
  std::string text = ForecastSentence(derived.forecast, decimalPoint) + "\n";
  text +=
      "Tank " + QuotedText(log.tank.name) + ", Reserve " + RoundedText(derived.reserveLitres, 0, decimalPoint) + " l";
  for (std::size_t i = derived.readings.size(); i-- > 0;)
    if (derived.readings[i].litres) {
      text += ", zuletzt " + RoundedText(*derived.readings[i].litres, 0, decimalPoint) + " l am " +
              LocalDateTimeText(log.readings[i].reading.timeUtc);
      break;
    }
  text += "\n";
  text += ConsumptionLines(derived, decimalPoint);
  return text;
}

std::string ForecastAsJson(const TankLog& log, const DerivedLog& derived)
{
  const Forecast& forecast = derived.forecast;
  const bool dated = forecast.kind == ForecastKind::Reaches || forecast.kind == ForecastKind::ReserveReached;
  const bool falling = dated || forecast.kind == ForecastKind::BeyondTenYears;
  nlohmann::json json = {{"tank", log.tank.name},
                         {"prognose", KindKey(forecast.kind)},
                         {"text", ForecastSentence(forecast)},
                         {"reserve_l", Rounded15(derived.reserveLitres)},
                         {"peilungen", forecast.readingsUsed}};
  json["datum"] = dated ? nlohmann::json(LocalIsoDateText(forecast.reserveTime)) : nlohmann::json(nullptr);
  json["zeit_utc"] = dated ? nlohmann::json(UtcIsoText(forecast.reserveTime)) : nlohmann::json(nullptr);
  json["tage"] = forecast.kind == ForecastKind::Reaches ? nlohmann::json(forecast.daysLeft) : nlohmann::json(nullptr);
  json["liter_pro_tag"] = falling || forecast.kind == ForecastKind::NotFalling
                              ? nlohmann::json(Rounded15(forecast.litresPerDay))
                              : nlohmann::json(nullptr);
  json["verbrauch_30_tage"] = ConsumptionJson(derived.last30Days);
  json["verbrauch_seit_lieferung"] = ConsumptionJson(derived.sinceLastDelivery);
  json["letzte_lieferung_utc"] =
      derived.lastDelivery ? nlohmann::json(UtcIsoText(*derived.lastDelivery)) : nlohmann::json(nullptr);
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace pegulon
