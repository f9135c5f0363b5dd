// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/derived_entries.h"
#include "tankbuch/heating_seasons.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

// The forecast as a person reads it and as a script reads it.

namespace pegulon {

// "Der Vorrat reicht bis etwa 19. Februar 2027 (noch 60 Tage, 66 l am Tag);
// bestellen Sie bis etwa 5. Februar 2027 rund 5 900 l." or, without a date,
// why there is none. Without the days and the rate where the window shows
// them elsewhere.
std::string ForecastSentence(const Forecast& forecast, bool decimalPoint = false, bool withDays = true);

// "Heizung, Warmwasser 15 % (aus 9 Monaten Peilungen 18 % ± 3), Gradtage: keine
// gemessen, deutsches Normaljahr, 3 900 Kd, Lieferzeit 14 Tage"
std::string ModelText(const Forecast& forecast, bool decimalPoint = false);
// "9 Monaten", "3 Wochen", "5 Tagen": how long a history is, for "aus … Peilungen".
std::string HistoryText(double days);
// What the degree days are: how many days measured, and the normal year for the rest.
std::string WeatherText(const UseModel& model);

// The sentence, then the consumption of the last 30 days and since the last
// delivery, with energy and cost where known.
std::string ForecastAsText(const TankLog& log, const DerivedLog& derived, bool decimalPoint = false);
// The same with the seasons found elsewhere; of the readings only the last
// with a content is looked at.
std::string ForecastAsText(const TankLog& log, const DerivedLog& derived, const std::vector<HeatingSeason>& seasons,
                           bool decimalPoint = false);

// "Verbrauch der letzten 30 Tage: 66 l am Tag, 1329 l in 20,0 Tagen, 13288 kWh, 1395,26 EUR";
// grouped as the window writes quantities: "1 329 l", "13 288 kWh".
std::string ConsumptionLine(const char* title, const Consumption& period, bool decimalPoint = false,
                            bool grouped = false);
// Both periods' lines, the last 30 days and since the last delivery (or the
// first reading, where there was none), as the log and the forecast show them.
std::string ConsumptionLines(const DerivedLog& derived, bool decimalPoint = false);
nlohmann::json ConsumptionJson(const Consumption& period); // null when not known
nlohmann::json ModelJson(const Forecast& forecast);        // nutzung, warmwasser, the fitted share

// One JSON object, numbers with the 15 digits of the text.
std::string ForecastAsJson(const TankLog& log, const DerivedLog& derived);
std::string ForecastAsJson(const TankLog& log, const DerivedLog& derived, const std::vector<HeatingSeason>& seasons);

} // namespace pegulon
