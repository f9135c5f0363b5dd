// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/forecast_model.h"

#include "tankbuch/entry_checks.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>

namespace pegulon {

namespace {

// Fits a tank's use as a constant amount a day plus an amount for each per mille of the heating
// year, then carries it forward. The ForecastModel constructor builds a HeatingCalendar of local
// days, joins recent readings into intervals and solves least squares for the two rates.
// UsedBetween applies those rates, and the content estimates and TimeDownTo rest on it.
// ForecastFrom turns the result into a reserve date and an order. Times are UTC seconds, and
// readings and deliveries must be sorted by time for the binary searches.
constexpr std::int64_t Day = 86400;
// Ten years of 365 days and three leap days, the most that ten years can hold.
constexpr std::int64_t TenYears = 3653 * Day;

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysOfMonth(int y, int m)
{
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

long OffsetAt(std::int64_t time)
{
  const auto t = static_cast<std::time_t>(time);
  std::tm parts{};
  localtime_r(&t, &parts);
  return parts.tm_gmtoff;
}

year_month_day LocalDate(std::int64_t time)
{
  const std::int64_t shifted = time + OffsetAt(time);
  // The double remainder rounds down before 1970 too: for -1 it gives 86399 and so day -1, where a
  // plain division would give day 0.
  return year_month_day{sys_days{std::chrono::days{(shifted - ((shifted % Day) + Day) % Day) / Day}}};
}

// Local midnight of a date, by the offset that holds then; localtime_r
// rather than mktime, which looks at the zone's file again at every call.
std::int64_t LocalMidnight(const year_month_day& date, long& offset)
{
  // The offset is a guess carried from the day before and corrected only when it no longer holds.
  // After a change from 7200 to 3600 seconds the first try lands an hour early, and the second
  // uses the new offset.
  const std::int64_t utcMidnight = sys_days{date}.time_since_epoch().count() * Day;
  std::int64_t start = utcMidnight - offset;
  const long actual = OffsetAt(start);
  if (actual != offset) {
    offset = actual;
    start = utcMidnight - offset;
  }
  return start;
}

struct OwnDays {
  std::map<std::string, double, std::less<>> daily;   // "2026-01-15"
  std::map<std::string, double, std::less<>> monthly; // "2026-01"
  double scale = 0.0;                                 // degree days per per mille; 0: none usable
};

std::string MonthKey(int y, int m)
{
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d", y, m);
  return text;
}

std::string DayKey(int y, int m, int d)
{
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
  return text;
}

// The imported days hold as many per mille as the mean shares give them:
// what they tell is how one winter differs from another, not a unit.
OwnDays ReadOwn(const std::vector<DegreeDays>& own)
{
  OwnDays days;
  // Periods of seven characters are months, all others days. A period given twice keeps its last
  // value.
  for (const DegreeDays& entry : own)
    (entry.period.size() == 7 ? days.monthly : days.daily)[entry.period] = entry.value;
  double degrees = 0.0, shares = 0.0;
  // A month with even one daily value is left out of the monthly sum; otherwise its shares would
  // count twice.
  std::map<std::string, bool, std::less<>> monthsWithDays;
  for (const auto& [period, value] : days.daily) {
    const int y = std::stoi(period.substr(0, 4)), m = std::stoi(period.substr(5, 2));
    monthsWithDays[period.substr(0, 7)] = true;
    degrees += value;
    shares += DailySharePerMille(y, m);
  }
  for (const auto& [period, value] : days.monthly) {
    if (monthsWithDays.count(period))
      continue;
    degrees += value;
    shares += MonthSharePerMille[static_cast<std::size_t>(std::stoi(period.substr(5, 2)) - 1)];
  }
  // If the imported periods add up to 900 degree days and their mean shares to 300 per mille, the
  // scale is 3 and a day of 18 degree days counts as 6 per mille. Without a positive sum the scale
  // stays 0 and the mean shares are used alone.
  if (degrees > 0.0 && shares > 0.0)
    days.scale = degrees / shares;
  return days;
}

} // namespace

double DailySharePerMille(int year, int month)
{
  // The month's share is spread evenly over its days, 29 of them in a leap year's February.
  return MonthSharePerMille[static_cast<std::size_t>(month - 1)] / DaysOfMonth(year, month);
}

HeatingCalendar::HeatingCalendar(std::int64_t from, std::int64_t to, const std::vector<DegreeDays>& own,
                                 std::int64_t pastUntil)
{
  const OwnDays days = ReadOwn(own);
  long offset = OffsetAt(from);
  year_month_day date = LocalDate(from);
  std::int64_t start = LocalMidnight(date, offset);
  // An estimate for reserving memory only; the loop itself decides how many days there are.
  const std::size_t count = static_cast<std::size_t>(std::max<std::int64_t>(1, (to - start) / Day + 2));
  starts_.reserve(count + 1);
  shares_.reserve(count);
  before_.reserve(count);
  months_.reserve(count);
  double sum = 0.0;
  for (;;) {
    const int y = static_cast<int>(date.year()), m = static_cast<int>(static_cast<unsigned>(date.month()));
    const int d = static_cast<int>(static_cast<unsigned>(date.day()));
    double share = DailySharePerMille(y, m);
    // Imported values replace the mean only for days that began by pastUntil; later days keep the
    // mean share. A daily value goes before a monthly one, which is divided evenly over the month.
    if (days.scale > 0.0 && start <= pastUntil) {
      if (const auto found = days.daily.find(DayKey(y, m, d)); found != days.daily.end())
        share = found->second / days.scale;
      else if (const auto monthly = days.monthly.find(MonthKey(y, m)); monthly != days.monthly.end())
        share = monthly->second / days.scale / DaysOfMonth(y, m);
    }
    starts_.push_back(start);
    shares_.push_back(share);
    before_.push_back(sum);
    months_.push_back(static_cast<unsigned char>(m));
    sum += share;
    // Steps by calendar date, not by 86400 seconds, because a day with a clock change has 23 or 25
    // hours.
    date = year_month_day{sys_days{date} + std::chrono::days{1}};
    start = LocalMidnight(date, offset);
    if (start > to)
      break;
  }
  // One closing entry more than there are days, so that starts_[i + 1] exists for the last day and
  // before_.back() is the total.
  starts_.push_back(start);
  before_.push_back(sum);
}

// Times outside the calendar get its first or last day. Callers must rule out an empty calendar
// first, since the size less one would wrap around.
std::size_t HeatingCalendar::DayIndex(std::int64_t time) const
{
  // Days are 86400 s but for the clock changes: the guess is off by one at most.
  const std::size_t last = shares_.size() - 1;
  if (time <= starts_.front())
    return 0;
  std::size_t i = std::min<std::size_t>(last, static_cast<std::size_t>((time - starts_.front()) / Day));
  while (i > 0 && starts_[i] > time)
    --i;
  while (i < last && starts_[i + 1] <= time)
    ++i;
  return i;
}

double HeatingCalendar::SharesUntil(std::int64_t time) const
{
  if (shares_.empty() || time <= starts_.front())
    return 0.0;
  if (time >= starts_.back())
    return before_.back();
  const std::size_t i = DayIndex(time);
  // The part is of the day's real length: 10 hours into a 25-hour day with a share of 5 gives 2
  // per mille.
  const double part = static_cast<double>(time - starts_[i]) / static_cast<double>(starts_[i + 1] - starts_[i]);
  return before_[i] + shares_[i] * part;
}

double HeatingCalendar::SharePerDayAt(std::int64_t time) const
{
  return shares_.empty() ? 0.0 : shares_[DayIndex(time)];
}

int HeatingCalendar::MonthAt(std::int64_t time) const { return shares_.empty() ? 1 : months_[DayIndex(time)]; }

// The result is always later than the time given, even at an exact day start, so loops that step
// with it come to an end.
std::int64_t HeatingCalendar::NextDayStart(std::int64_t time) const
{
  if (shares_.empty())
    return time + Day;
  if (time >= starts_.back())
    return time + Day;
  if (time < starts_.front())
    return starts_.front();
  return starts_[DayIndex(time) + 1];
}

namespace {

struct Interval {
  double days = 0.0;
  double shares = 0.0; // W
  double used = 0.0;   // c
};

// The start is excluded and the end included: a delivery at the time of the earlier reading is
// already in its content. Neighbouring intervals therefore never count a delivery twice.
double DeliveredBetween(const std::vector<KnownContent>& deliveries, std::int64_t after, std::int64_t upTo)
{
  double litres = 0.0;
  for (auto it = std::upper_bound(deliveries.begin(), deliveries.end(), after,
                                  [](std::int64_t t, const KnownContent&d) { return t < d.time; });
       it != deliveries.end() && it->time <= upTo; ++it)
    litres += it->litres;
  return litres;
}

} // namespace

ForecastModel::ForecastModel(const TankLog& log, const std::vector<std::optional<double>>& contents,
                             const std::vector<bool>& rises, std::int64_t now)
{
  fullLitres_ = FullLitres(log.tank);
  const ForecastSettings& settings = log.tank.forecast;
  model_.use = settings.use;
  model_.hotWaterPercent = settings.hotWaterPercent;
  // Readings without a content are dropped, so positions in readings_ shift against the log. The
  // rises are still looked up by the log's index.
  std::vector<std::size_t> fromLog; // the log's index of each of readings_
  for (std::size_t i = 0; i < log.readings.size() && i < contents.size(); ++i)
    if (contents[i]) {
      readings_.push_back(KnownContent{.time = log.readings[i].reading.timeUtc, .litres = *contents[i]});
      fromLog.push_back(i);
    }
  for (const DeliveryEntry& entry : log.deliveries)
    deliveries_.push_back(KnownContent{.time = entry.delivery.timeUtc, .litres = entry.delivery.litres});

  std::int64_t first = now - FitWindowSeconds, last = now;
  if (!readings_.empty())
    first = std::min(first, readings_.front().time), last = std::max(last, readings_.back().time);
  if (!deliveries_.empty())
    first = std::min(first, deliveries_.front().time), last = std::max(last, deliveries_.back().time);
  // The calendar must span the fit window, every reading and delivery, and the ten years that
  // ForecastFrom searches beyond the later of now and the latest content. Imported degree days
  // count only up to now.
  calendar_ = HeatingCalendar(first - Day, last + TenYears + 2 * Day, log.degreeDays, now);

  // The readings of the last 365 days, joined so that each interval spans 12 hours at least.
  const std::int64_t cutoff = now - FitWindowSeconds;
  // A reading exactly at the cutoff is used. Older ones stay in readings_, because content
  // estimates for earlier times still start from them.
  const auto firstUsed =
      static_cast<std::size_t>(std::lower_bound(readings_.begin(), readings_.end(), cutoff,
                                                [](const KnownContent& r, std::int64_t t) { return r.time < t; }) -
                               readings_.begin());
  model_.readingsUsed = static_cast<int>(readings_.size() - firstUsed);
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  // Neighbouring spans share a reading. Readings at 08:00, 12:00 and 21:00 give one span of 13
  // hours, and a last one at 23:00 stretches it to 15. If all of them lie too close together there
  // is no span, and the model stays unfitted.
  for (std::size_t a = firstUsed, j = firstUsed + 1; j < readings_.size(); ++j) {
    if (readings_[j].time - readings_[a].time >= ShortestIntervalSeconds) {
      spans.emplace_back(a, j);
      a = j;
    } else if (j + 1 == readings_.size() && !spans.empty()) {
      spans.back().second = j; // a short last interval joins the one before
    }
  }
  std::vector<Interval> intervals;
  bool summer = false, winter = false;
  for (const auto& [a, b] : spans) {
    bool rose = false;
    // Starts after a, because a rise at the first reading happened before this span. A rise at any
    // later one spoils the balance of the whole span.
    for (std::size_t k = a + 1; k <= b; ++k)
      rose = rose || (fromLog[k] < rises.size() && rises[fromLog[k]]);
    if (rose)
      continue;
    const KnownContent &from = readings_[a], &to = readings_[b];
    intervals.push_back(Interval{.days = static_cast<double>(to.time - from.time) / static_cast<double>(Day),
                                 .shares = calendar_.SharesBetween(from.time, to.time),
                                 .used = from.litres - to.litres + DeliveredBetween(deliveries_, from.time, to.time)});
    // The season is judged by the mean monthly shares, not the imported ones, so an unusual winter
    // does not change it. One long span can count as both summer and winter.
    for (std::int64_t t = from.time; t < to.time; t = calendar_.NextDayStart(t)) {
      const double share = MonthSharePerMille[static_cast<std::size_t>(calendar_.MonthAt(t) - 1)];
      summer = summer || share <= SummerShareAtMost;
      winter = winter || share >= WinterShareAtLeast;
    }
  }
  model_.intervals = static_cast<int>(intervals.size());
  if (intervals.empty())
    return;
  double sumDays = 0.0, sumShares = 0.0, sumSharesSquared = 0.0, sumUsed = 0.0, sumUsedShares = 0.0;
  // Sums for least squares of used = base · days + rate · shares, each interval weighted by 1 /
  // days. The weight cancels one factor of days, which is why some sums have no division, and
  // keeps long intervals from outweighing the rest.
  for (const Interval& i : intervals) {
    sumDays += i.days;
    sumShares += i.shares;
    sumSharesSquared += i.shares * i.shares / i.days;
    sumUsed += i.used;
    sumUsedShares += i.used * i.shares / i.days;
  }
  model_.fitted = true;
  if (settings.use == TankUse::Even) {
    // With even use only the rate a day is fitted: 600 l over 200 days are 3 l a day.
    model_.baseLitresPerDay = sumUsed / sumDays;
    return;
  }
  // Without both seasons, days and shares grow almost in step, and the two rates cannot be told
  // apart.
  if (summer && winter) {
    const double determinant = sumDays * sumSharesSquared - sumShares * sumShares;
    // The determinant is zero when every interval has the same share a day, as a single interval
    // does. Comparing it with its own first term makes the test independent of the length of the
    // log.
    if (determinant > 1e-9 * sumDays * sumSharesSquared) {
      const double base = (sumUsed * sumSharesSquared - sumShares * sumUsedShares) / determinant;
      const double perMille = (sumDays * sumUsedShares - sumShares * sumUsed) / determinant;
      // A negative base or no heating part makes no physical sense; the fit with the hot-water
      // share from the settings takes over.
      if (base >= 0.0 && perMille > 0.0) {
        model_.baseLitresPerDay = base;
        model_.litresPerMille = perMille;
        // A year is 365 days and 1000 per mille: 1 l a day and 2 l per mille give 365 of 2365 l,
        // about 15.4 %.
        model_.fittedHotWaterPercent = 100.0 * 365.0 * base / (365.0 * base + 1000.0 * perMille);
        return;
      }
    }
  }
  // B = beta · K from the hot-water share.
  const double p = settings.hotWaterPercent / 100.0;
  // Chosen so that the base makes up the share p of a mean year. For 20 % beta is about 0.685; at
  // 2 l per mille the base is then 1.37 l a day, or 500 of 2500 l a year.
  const double beta = 1000.0 * p / (365.0 * (1.0 - p));
  double sumX = 0.0, sumXX = 0.0;
  for (const Interval& i : intervals) {
    // Days and shares merge into one quantity, so a single rate is left to fit, with the same
    // weight of 1 / days.
    const double x = beta * i.days + i.shares;
    sumX += i.used * x / i.days;
    sumXX += x * x / i.days;
  }
  // The sum is zero only if no interval holds any share and hot water is 0 %. Both rates are then
  // 0, and ForecastFrom reports NotFalling.
  model_.litresPerMille = sumXX > 0.0 ? sumX / sumXX : 0.0;
  model_.baseLitresPerDay = beta * model_.litresPerMille;
}

double ForecastModel::UsedBetween(std::int64_t from, std::int64_t to) const
{
  return model_.baseLitresPerDay * static_cast<double>(to - from) / static_cast<double>(Day) +
         model_.litresPerMille * calendar_.SharesBetween(from, to);
}

double ForecastModel::LitresPerDayAt(std::int64_t time) const
{
  return model_.baseLitresPerDay + model_.litresPerMille * calendar_.SharePerDayAt(time);
}

// Starts from the last reading, takes off the modelled use and adds the deliveries since. atTime
// decides whether a reading or delivery at exactly this time counts.
std::optional<double> ForecastModel::Carried(std::int64_t time, bool atTime) const
{
  if (!model_.fitted)
    return std::nullopt;
  const auto after = atTime ? std::upper_bound(readings_.begin(), readings_.end(), time,
                                               [](std::int64_t t, const KnownContent& r) { return t < r.time; })
                            : std::lower_bound(readings_.begin(), readings_.end(), time,
                                               [](const KnownContent& r, std::int64_t t) { return r.time < t; });
  if (after == readings_.begin())
    return std::nullopt;
  const KnownContent& reading = *(after - 1);
  // Times are whole seconds, so time - 1 leaves out just the deliveries at the time itself.
  double litres = reading.litres - UsedBetween(reading.time, time) +
                  DeliveredBetween(deliveries_, reading.time, atTime ? time : time - 1);
  // The estimate can drift below empty or above full between readings, so it is held within the
  // tank.
  litres = std::max(0.0, litres);
  if (fullLitres_)
    litres = std::min(*fullLitres_, litres);
  return litres;
}

std::optional<double> ForecastModel::LitresAt(std::int64_t time) const { return Carried(time, true); }

std::optional<double> ForecastModel::LitresJustBefore(std::int64_t time) const { return Carried(time, false); }

std::optional<KnownContent> ForecastModel::Latest() const
{
  if (readings_.empty())
    return std::nullopt;
  // A delivery after the last reading moves the starting point to itself, so that its litres are
  // in the forecast. Without a fit no use is taken off in between.
  std::int64_t time = readings_.back().time;
  if (!deliveries_.empty())
    time = std::max(time, deliveries_.back().time);
  if (!model_.fitted)
    return KnownContent{.time = time,
                        .litres = readings_.back().litres + DeliveredBetween(deliveries_, readings_.back().time, time)};
  // This cannot be empty: the model is fitted, and the time is not before the last reading.
  return KnownContent{.time = time, .litres = *LitresAt(time)};
}

double ForecastModel::LitresAfter(KnownContent start, std::int64_t time) const
{
  // May turn negative and ignores deliveries; ForecastFrom cuts it off at 0.
  return start.litres - UsedBetween(start.time, time);
}

std::optional<std::int64_t> ForecastModel::TimeDownTo(KnownContent start, double litres, std::int64_t horizon) const
{
  if (start.litres <= litres)
    return start.time;
  double content = start.litres;
  // Goes day by day because the rate changes at midnight. From 1010 l at midnight down to 1000 l
  // on a day that uses 40 l takes a quarter of the day, 06:00. The horizon is tested only at each
  // step's start, so a result may lie a little beyond it.
  for (std::int64_t t = start.time; t < horizon;) {
    const std::int64_t end = calendar_.NextDayStart(t);
    const double length = static_cast<double>(end - t);
    const double used = UsedBetween(t, end);
    // Within a day the use runs evenly.
    if (used > 0.0 && content - used <= litres)
      return t + static_cast<std::int64_t>(std::llround((content - litres) / used * length));
    content -= used;
    t = end;
  }
  return std::nullopt;
}

Forecast ForecastFrom(const ForecastModel& model, double reserveLitres, std::optional<double> fullLitres,
                      int leadTimeDays, std::int64_t now)
{
  Forecast forecast;
  forecast.reserveLitres = reserveLitres;
  forecast.leadTimeDays = leadTimeDays;
  forecast.model = model.Use();
  // The early returns are ordered from missing basis to missing result, and each leaves the later
  // fields at their defaults. The kind therefore tells which fields hold a forecast.
  if (!fullLitres) {
    forecast.kind = ForecastKind::CannotCompute;
    return forecast;
  }
  const UseModel& use = model.Use();
  const std::optional<KnownContent> latest = model.Latest();
  if (!use.fitted || !latest || use.readingsUsed < 2) {
    forecast.kind = ForecastKind::TooFewReadings;
    return forecast;
  }
  forecast.start = *latest;
  forecast.litresPerDay = model.LitresPerDayAt(now);
  if (!(use.baseLitresPerDay > 0.0 || use.litresPerMille > 0.0)) {
    forecast.kind = ForecastKind::NotFalling;
    return forecast;
  }
  // The search starts at the latest content, which may lie well before now, so the reserve time
  // can already be past.
  const std::optional<std::int64_t> reserve =
      model.TimeDownTo(*latest, reserveLitres, std::max(now, latest->time) + TenYears);
  if (!reserve) {
    forecast.kind = ForecastKind::BeyondTenYears;
    return forecast;
  }
  forecast.reserveTime = *reserve;
  forecast.orderTime = *reserve - static_cast<std::int64_t>(leadTimeDays) * Day;
  if (*reserve <= now) {
    forecast.kind = ForecastKind::ReserveReached;
  } else {
    forecast.kind = ForecastKind::Reaches;
    // Rounds to the nearest day: 2.4 days left show as 2, and 10 hours as 0.
    forecast.daysLeft = static_cast<int>(std::lround(static_cast<double>(*reserve - now) / static_cast<double>(Day)));
  }
  forecast.orderNow = forecast.orderTime <= now;
  // An order cannot be placed in the past or before the latest known content, so the room is taken
  // at the latest of the three times.
  const std::int64_t orderDay = std::max({forecast.orderTime, now, latest->time});
  const double room = FillLimit * *fullLitres - std::max(0.0, model.LitresAfter(*latest, orderDay));
  // Rounds down so that the order never exceeds the room: with steps of 100 l, room for 1720 l
  // gives an order of 1700 l.
  forecast.orderLitres = room > 0.0 ? std::floor(room / OrderRoundingLitres) * OrderRoundingLitres : 0.0;
  return forecast;
}

} // namespace pegulon
