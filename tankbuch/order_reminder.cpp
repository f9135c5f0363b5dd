// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/order_reminder.h"

#include "tankbuch/report_numbers.h"
#include "tankbuch/time_text.h"

namespace pegulon {

namespace {

// "20. März": within the coming months the year says nothing.
std::string DayAndMonth(std::int64_t time)
{
  const std::string date = LocalLongDateText(time);
  return date.substr(0, date.rfind(' '));
}

} // namespace

std::optional<OrderReminder> ReminderFor(const std::string& tankName, const Forecast& forecast, std::int64_t now)
{
  const bool reaches = forecast.kind == ForecastKind::Reaches;
  if ((!reaches && forecast.kind != ForecastKind::ReserveReached) || forecast.orderLitres < OrderRoundingLitres)
    return std::nullopt;
  if (!forecast.orderNow && forecast.orderTime - now > ReminderAheadSeconds)
    return std::nullopt;
  const std::string litres = " rund " + GroupedText(forecast.orderLitres) + " l";
  OrderReminder reminder;
  reminder.title = forecast.model.use == TankUse::Heating ? "Heizöl bestellen" : "Nachbestellen";
  reminder.text =
      tankName +
      (reaches ? " reicht bis etwa " + DayAndMonth(forecast.reserveTime)
               : std::string(" ist bis auf die Reserve verbraucht")) +
      (forecast.orderNow ? ", bestellen Sie jetzt" : ", bestellen Sie bis " + DayAndMonth(forecast.orderTime)) + litres;
  // The reserve's own day where it is reached already: no later order day moves it on.
  reminder.orderDay = LocalIsoDateText(reaches ? forecast.orderTime : forecast.reserveTime);
  return reminder;
}

} // namespace pegulon
