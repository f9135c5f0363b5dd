// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/forecast_model.h"

#include "tankbuch/entry_checks.h"
#include "tankbuch/tank_content.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <tuple>

namespace pegulon {

namespace {

// Models oil use as a steady daily part plus a part that follows degree days, and finds from it
// when a tank falls to its reserve. HeatingCalendar holds running sums of the degree-day shares by
// local day. The ForecastModel constructor does the whole fit once: it joins readings to
// intervals, reduces them to sums_ and chooses the hot water share and the rate K; the later
// queries only read that state. ForecastFrom starts from Latest, walks down with TimeDownTo and
// widens the date with UseSpread. Times are UTC seconds, but days run from local midnight to local
// midnight.
constexpr std::int64_t Day = 86400;
// 10 × 365 + 3 days: ten calendar years hold at most three leap days.
constexpr std::int64_t TenYears = 3653 * Day;

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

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
  // Subtracting a remainder that is never negative rounds down before 1970 too: -1 has the
  // remainder 86399 and gives day -1, where a plain division would give day 0.
  return year_month_day{sys_days{std::chrono::days{(shifted - ((shifted % Day) + Day) % Day) / Day}}};
}

// Local midnight of a date, by the offset that holds then; localtime_r
// rather than mktime, which looks at the zone's file again at every call.
std::int64_t LocalMidnight(const year_month_day& date, long& offset)
{
  const std::int64_t utcMidnight = sys_days{date}.time_since_epoch().count() * Day;
  // The caller's offset is a first guess, checked at the instant it yields and corrected once. On
  // the day after a change from 3600 to 7200 the guess is 01:00 local time, and the new offset
  // moves it back to midnight. The offset is handed back, so the next day starts from the right
  // one.
  std::int64_t start = utcMidnight - offset;
  const long actual = OffsetAt(start);
  if (actual != offset) {
    offset = actual;
    start = utcMidnight - offset;
  }
  return start;
}

} // namespace

// month must be 1 to 12: it is cast to an unsigned index after subtracting one, so 0 would become
// a huge index.
double DailySharePerMille(int year, int month)
{
  return MonthSharePerMille[static_cast<std::size_t>(month - 1)] / DaysOfMonth(year, month);
}

// Fills parallel arrays with one entry per local day, from the day that holds from up to the one
// that holds to. starts_ and before_ get one entry more, which closes the last day. The loop body
// runs once at least, so a calendar built here has a day.
HeatingCalendar::HeatingCalendar(std::int64_t from, std::int64_t to, const Weather& weather, std::int64_t pastUntil)
    : normal_(weather.Normal())
{
  // Scales kelvin days so that the normal total comes to 1000; measured days use the same scale,
  // so a cold year may exceed 1000.
  const double perMille = 1000.0 / normal_.Total();
  long offset = OffsetAt(from);
  year_month_day date = LocalDate(from);
  std::int64_t start = LocalMidnight(date, offset);
  // Only an estimate for reserving; the loop below decides how many days there are.
  const std::size_t count = static_cast<std::size_t>(std::max<std::int64_t>(1, (to - start) / Day + 2));
  starts_.reserve(count + 1);
  shares_.reserve(count);
  before_.reserve(count);
  months_.reserve(count);
  normalShares_.reserve(count);
  measured_.reserve(count);
  double sum = 0.0;
  for (;;) {
    const int y = static_cast<int>(date.year()), m = static_cast<int>(static_cast<unsigned>(date.month()));
    const int d = static_cast<int>(static_cast<unsigned>(date.day()));
    const double normal = weather.NormalKelvinDays(y, m) * perMille;
    double share = normal;
    bool measured = false;
    // Days that start at pastUntil or later keep the normal share even if a measured value exists.
    if (start < pastUntil)
      if (const std::optional<double> kelvinDays = weather.MeasuredKelvinDays(y, m, d)) {
        share = *kelvinDays * perMille;
        measured = true;
        ++measuredDays_;
      }
    starts_.push_back(start);
    shares_.push_back(share);
    // The sum before the day's own share is added, so before_[i] is the total at the day's start.
    before_.push_back(sum);
    months_.push_back(static_cast<unsigned char>(m));
    normalShares_.push_back(normal);
    measured_.push_back(measured ? 1 : 0);
    sum += share;
    // Steps by calendar date, not by 86400 s, so days of 23 and 25 hours keep their true
    // midnights.
    date = year_month_day{sys_days{date} + std::chrono::days{1}};
    start = LocalMidnight(date, offset);
    if (start > to)
      break;
  }
  starts_.push_back(start);
  before_.push_back(sum);
}

// Needs at least one day. Times outside the calendar are clamped to the first or last day.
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

// The running total at a time, interpolated within the day by its real length, so a 25-hour day
// still adds exactly its share. At noon of a 24-hour day with share 4 and 100 before it the result
// is 102. Outside the calendar the total stays flat.
double HeatingCalendar::SharesUntil(std::int64_t time) const
{
  if (shares_.empty() || time <= starts_.front())
    return 0.0;
  if (time >= starts_.back())
    return before_.back();
  const std::size_t i = DayIndex(time);
  const double part = static_cast<double>(time - starts_[i]) / static_cast<double>(starts_[i + 1] - starts_[i]);
  return before_[i] + shares_[i] * part;
}

double HeatingCalendar::SharePerDayAt(std::int64_t time) const
{
  return shares_.empty() ? 0.0 : shares_[DayIndex(time)];
}

bool HeatingCalendar::MeasuredAt(std::int64_t time) const { return !shares_.empty() && measured_[DayIndex(time)] != 0; }

double HeatingCalendar::NormalSharePerDayAt(std::int64_t time) const
{
  return shares_.empty() ? 0.0 : normalShares_[DayIndex(time)];
}

int HeatingCalendar::MonthAt(std::int64_t time) const { return shares_.empty() ? 1 : months_[DayIndex(time)]; }

// The result is later than time in every branch; the day loops of UseSpread and TimeDownTo rely on
// that to end.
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

// Counts deliveries later than after and up to and including upTo, so adjoining intervals count
// none twice, and one at a reading's own time belongs to the interval that ends there. The binary
// search needs deliveries in time order.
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

namespace {

// Steady litres per day for each litre per mille of heating. Over a year the steady part is 365 ·
// B and the heating part 1000 · K, so a share p gives B / K = 1000p / (365(1 - p)); 20 % gives
// about 0,685. The cap at 99 keeps the divisor above zero.
double Beta(double hotWaterPercent)
{
  const double p = std::min(hotWaterPercent, 99.0) / 100.0;
  return 1000.0 * p / (365.0 * (1.0 - p));
}

// The dipstick is read to the centimetre: an error spread evenly over ±0,5 cm.
constexpr double ReadingErrorCm = 0.29;

} // namespace

// contents, rises and heights are indexed like log.readings, and readings and deliveries must be
// in time order, as the binary searches and the first and last entries are taken from them
// directly.
ForecastModel::ForecastModel(const TankLog& log, const std::vector<std::optional<double>>& contents,
                             const std::vector<bool>& rises, const std::vector<double>& heights, std::int64_t now)
    : now_(now)
{
  fullLitres_ = FullLitres(log.tank);
  const ForecastSettings& settings = log.tank.forecast;
  model_.use = settings.use;
  model_.hotWaterPercent = settings.hotWaterPercent;
  model_.usedHotWaterPercent = settings.use == TankUse::Even ? 0.0 : settings.hotWaterPercent;
  std::vector<std::size_t> fromLog; // the log's index of each of readings_
  // Readings without a content are left out, so positions in readings_ and in the log drift apart;
  // fromLog leads back to the log's rises and heights.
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
  // Reaches past the ten-year horizon that ForecastFrom walks to, with a day or two to spare at
  // the ends, and takes measured weather only up to now.
  calendar_ = HeatingCalendar(first - Day, last + TenYears + 2 * Day, Weather(log.degreeDays), now);
  model_.normal = calendar_.Normal();
  model_.measuredDays = calendar_.MeasuredDays();

  const chart::ContentSource content = ContentOf(log.tank);
  // A reading's error in litres, from the tank's litres per centimetre at the last reading.
  if (!fromLog.empty() && fromLog.back() < heights.size()) {
    const double h = heights[fromLog.back()];
    const auto litres = [&](double at) -> std::optional<double> {
      const ContentResult result = content.content(at);
      if (result.kind == ContentKind::Partial || result.kind == ContentKind::Full)
        return result.litres;
      return std::nullopt;
    };
    // Takes the litres over one centimetre about the reading, cut off at the tank's bottom. If the
    // height above has no content, as near the top, only the lower half counts; dividing by high -
    // low keeps the result per centimetre. 50 litres per centimetre give an error of 14,5 litres.
    const double low = std::max(0.0, h - 0.5);
    const std::optional<double> below = litres(low);
    double high = h + 0.5;
    std::optional<double> above = litres(high);
    if (!above)
      above = litres(high = h);
    if (below && above && high > low)
      model_.readingLitres = ReadingErrorCm * std::max(0.0, *above - *below) / (high - low);
  }

  // The readings of the last 365 days, joined so that each interval spans 12 hours at least.
  const std::int64_t cutoff = now - FitWindowSeconds;
  const auto firstUsed =
      static_cast<std::size_t>(std::lower_bound(readings_.begin(), readings_.end(), cutoff,
                                                [](const KnownContent& r, std::int64_t t) { return r.time < t; }) -
                               readings_.begin());
  model_.readingsUsed = static_cast<int>(readings_.size() - firstUsed);
  if (firstUsed < readings_.size())
    model_.historyDays = static_cast<double>(readings_.back().time - readings_[firstUsed].time) / Day;
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  // Readings at 0, 5, 13 and 20 hours give the span 0 to 13; the last one, only 7 hours on, then
  // stretches it to 20. Neighbouring spans share a reading, so no use between them is lost.
  for (std::size_t a = firstUsed, j = firstUsed + 1; j < readings_.size(); ++j) {
    if (readings_[j].time - readings_[a].time >= ShortestIntervalSeconds) {
      spans.emplace_back(a, j);
      a = j;
    } else if (j + 1 == readings_.size() && !spans.empty()) {
      spans.back().second = j; // a short last interval joins the one before
    }
  }
  // The fall of dipstick over each stretch without a delivery, and an
  // interval's use across a delivery in centimetres where it ends: what a
  // rate can be told from, beyond the centimetre a reading is off.
  const auto heightOf = [&](std::size_t k) { return fromLog[k] < heights.size() ? heights[fromLog[k]] : 0.0; };
  std::size_t stretch = firstUsed;
  // Runs one step past the last reading so that the final stretch is closed as well.
  for (std::size_t k = firstUsed + 1; k <= readings_.size(); ++k) {
    const bool end = k == readings_.size();
    const double delivered = end ? 0.0 : DeliveredBetween(deliveries_, readings_[k - 1].time, readings_[k].time);
    const bool rose = !end && fromLog[k] < rises.size() && rises[fromLog[k]];
    if (!end && delivered <= 0.0 && !rose)
      continue;
    model_.fallCm += std::max(0.0, heightOf(stretch) - heightOf(k - 1));
    // The dipstick cannot show the use across a delivery, so it is worked out in litres and
    // divided by the litres per centimetre at the new height: 1000 before, 2000 delivered and 2950
    // after mean 50 used, or 2 cm at 25 litres each. After an unrecorded rise the use is unknown
    // and nothing is added.
    if (!end && !rose) {
      const double used = readings_[k - 1].litres + delivered - readings_[k].litres;
      const double h = heightOf(k);
      const ContentResult above = content.content(h + 0.5), below = content.content(std::max(0.0, h - 0.5));
      const double perCm = above.litres - below.litres;
      if (used > 0.0 && std::isfinite(perCm) && perCm > 0.0)
        model_.fallCm += used / perCm;
    }
    stretch = k;
  }

  std::vector<Interval> intervals;
  // A span with an unrecorded rise is dropped, since its use cannot be told from the contents. The
  // check starts at a + 1 because a rise is marked on the reading that ends it.
  for (const auto& [a, b] : spans) {
    bool rose = false;
    for (std::size_t k = a + 1; k <= b; ++k)
      rose = rose || (fromLog[k] < rises.size() && rises[fromLog[k]]);
    if (rose)
      continue;
    const KnownContent &from = readings_[a], &to = readings_[b];
    intervals.push_back(Interval{.days = static_cast<double>(to.time - from.time) / static_cast<double>(Day),
                                 .shares = calendar_.SharesBetween(from.time, to.time),
                                 .used = from.litres - to.litres + DeliveredBetween(deliveries_, from.time, to.time)});
  }
  model_.intervals = static_cast<int>(intervals.size());
  // The model stays unfitted here, and Carried then gives no content.
  if (intervals.empty())
    return;
  double sumUsedSquared = 0.0;
  // The sums of a least-squares fit weighted by 1 / days, as the scatter of an interval's use is
  // taken to grow with its length. With them K can be found for any hot water share without going
  // through the intervals again.
  for (const Interval& i : intervals) {
    sums_.days += i.days;
    sums_.shares += i.shares;
    sums_.sharesSquared += i.shares * i.shares / i.days;
    sums_.used += i.used;
    sums_.usedShares += i.used * i.shares / i.days;
    sumUsedSquared += i.used * i.used / i.days;
  }
  model_.fitted = true;
  const double n = static_cast<double>(intervals.size());
  // What two readings' errors leave in an interval of the mean length.
  const double readingFloor = 2.0 * model_.readingLitres * model_.readingLitres / (sums_.days / n);
  // Even use has one unknown, total use over total days, hence n - 1 below. A single interval
  // shows no scatter, so only the readings' error remains.
  if (settings.use == TankUse::Even) {
    model_.baseLitresPerDay = sums_.used / sums_.days;
    double squares = 0.0;
    for (const Interval& i : intervals)
      squares += std::pow(i.used - model_.baseLitresPerDay * i.days, 2.0) / i.days;
    model_.residualVariance = std::max(intervals.size() > 1 ? squares / (n - 1.0) : 0.0, readingFloor);
    model_.litresPerMilleVariance = model_.residualVariance / sums_.days; // of B, here
    return;
  }

  // K and S for a share, from the sums alone.
  const auto fitFor = [&](double percent) {
    const double beta = Beta(percent);
    // With x = beta · days + shares, xx and xc are the weighted sums of x² and x · used, put
    // together from sums_. K is xc / xx, held at zero or above. The squares are the expanded
    // residual sum, where rounding could leave a value just below zero.
    const double xx = beta * beta * sums_.days + 2.0 * beta * sums_.shares + sums_.sharesSquared;
    const double xc = beta * sums_.used + sums_.usedShares;
    const double k = xx > 0.0 ? std::max(0.0, xc / xx) : 0.0;
    const double squares = sumUsedSquared - 2.0 * k * xc + k * k * xx;
    return std::tuple{k, std::max(0.0, squares), xx};
  };
  constexpr int Steps = 240; // a quarter point each from 0 to 60 %
  const auto percentAt = [](int step) { return HighestFittedHotWater * step / Steps; };
  double leastSquares = INFINITY;
  int leastAt = 0;
  std::array<double, Steps + 1> squaresAt{};
  // First pass: the residuals at each share on the grid. Their least value is needed before the
  // second pass can weigh the shares.
  for (int step = 0; step <= Steps; ++step) {
    squaresAt[static_cast<std::size_t>(step)] = std::get<1>(fitFor(percentAt(step)));
    if (squaresAt[static_cast<std::size_t>(step)] < leastSquares)
      leastSquares = squaresAt[static_cast<std::size_t>(step)], leastAt = step;
  }
  // σ², widened by the residuals' correlation between neighbouring intervals.
  double variance = readingFloor;
  // K and the share are two unknowns, so n - 2 needs more than two intervals.
  if (intervals.size() > 2) {
    const auto [k, squares, xx] = fitFor(percentAt(leastAt));
    const double beta = Beta(percentAt(leastAt));
    double lagged = 0.0, previous = 0.0, all = 0.0;
    for (std::size_t j = 0; j < intervals.size(); ++j) {
      const Interval& i = intervals[j];
      const double r = (i.used - k * (beta * i.days + i.shares)) / std::sqrt(i.days);
      lagged += j > 0 ? r * previous : 0.0;
      all += r * r;
      previous = r;
    }
    // The upper limit keeps 1 - rho at 0,05 or more. Neighbours correlated by 0,5 triple the
    // variance, as 1,5 / 0,5 = 3.
    const double rho = all > 0.0 ? std::clamp(lagged / all, 0.0, 0.95) : 0.0;
    variance = std::max(variance, squares / (n - 2.0) * (1.0 + rho) / (1.0 - rho));
  }
  model_.residualVariance = variance;
  const double prior = HotWaterPriorPoints;
  double weightSum = 0.0, mean = 0.0, meanSquare = 0.0, priorSum = 0.0, priorMean = 0.0, priorSquare = 0.0;
  double best = -INFINITY;
  int bestAt = 0;
  // Second pass: weighs each share by a bell curve about the set percentage and by how well it
  // fits the intervals. Measuring the squares from the least one keeps the best exponents near
  // zero, so exp does not vanish for all shares at once. With two intervals or fewer only the bell
  // curve counts.
  for (int step = 0; step <= Steps; ++step) {
    const double percent = percentAt(step);
    const double logPrior = -0.5 * std::pow((percent - settings.hotWaterPercent) / prior, 2.0);
    const double logPosterior =
        (intervals.size() > 2 ? -(squaresAt[static_cast<std::size_t>(step)] - leastSquares) / (2.0 * variance) : 0.0) +
        logPrior;
    if (logPosterior > best)
      best = logPosterior, bestAt = step;
    const double w = std::exp(logPosterior), v = std::exp(logPrior);
    weightSum += w, mean += w * percent, meanSquare += w * percent * percent;
    // The same sums without the readings. They run over the same grid, so its cut-off ends narrow
    // both spreads alike and the comparison below is fair.
    priorSum += v, priorMean += v * percent, priorSquare += v * percent * percent;
  }
  mean /= weightSum;
  priorMean /= priorSum;
  const double spread = std::sqrt(std::max(0.0, meanSquare / weightSum - mean * mean));
  const double priorSpread = std::sqrt(std::max(0.0, priorSquare / priorSum - priorMean * priorMean));
  model_.hotWaterSpreadPoints = spread;
  // Readings that narrow the prior by less than a fifth cannot tell the hot
  // water from the heating: the set share stands.
  double percent = settings.hotWaterPercent;
  // With a prior spread of 10 points the readings must bring it below 8. Then the most likely
  // share is taken, not the mean; otherwise the set share stays, with the full prior as its
  // uncertainty.
  if (spread < 0.8 * priorSpread) {
    percent = percentAt(bestAt);
    model_.fittedHotWaterPercent = percent;
  } else {
    model_.hotWaterSpreadPoints = prior;
  }
  model_.usedHotWaterPercent = percent;
  // K is solved again for the chosen share, since the two belong together: a larger steady part
  // leaves less for heating.
  const auto [k, squares, xx] = fitFor(percent);
  model_.litresPerMille = k;
  model_.baseLitresPerDay = Beta(percent) * k;
  model_.litresPerMilleVariance = xx > 0.0 ? variance / xx : 0.0;
}

// Solves K anew for another hot water share from sums_, so that the share still explains the same
// past use, and applies it to the given span. UseSpread compares two such results.
double ForecastModel::UsedWith(double hotWaterPercent, std::int64_t from, std::int64_t to) const
{
  const double beta = Beta(hotWaterPercent);
  const double xx = beta * beta * sums_.days + 2.0 * beta * sums_.shares + sums_.sharesSquared;
  const double k = xx > 0.0 ? std::max(0.0, (beta * sums_.used + sums_.usedShares) / xx) : 0.0;
  return k * (beta * static_cast<double>(to - from) / Day + calendar_.SharesBetween(from, to));
}

// One standard deviation in litres of the use over a span. The variances of the reading, of K, of
// the hot water share and of the weather are added as independent errors. Unfitted, or for an
// empty span, only the reading's error is left.
double ForecastModel::UseSpread(std::int64_t from, std::int64_t to) const
{
  if (!model_.fitted || to <= from)
    return model_.readingLitres;
  const double days = static_cast<double>(to - from) / Day;
  double variance = model_.readingLitres * model_.readingLitres;
  if (model_.use == TankUse::Even)
    return std::sqrt(variance + model_.litresPerMilleVariance * days * days);
  // K for the share as used, then the share's own uncertainty.
  const double x = Beta(model_.usedHotWaterPercent) * days + calendar_.SharesBetween(from, to);
  variance += model_.litresPerMilleVariance * x * x;
  const double p = model_.usedHotWaterPercent, d = model_.hotWaterSpreadPoints;
  // The change in use per point of share, times the share's uncertainty d. Near an edge the two
  // ends are cut off: p = 5 and d = 10 compare 0 with 15, and the difference is scaled by 10 / 15.
  // The tiny addend avoids dividing by zero when d is 0.
  const double shareEffect =
      (UsedWith(std::min(HighestFittedHotWater, p + d), from, to) - UsedWith(std::max(0.0, p - d), from, to)) /
      (std::min(HighestFittedHotWater, p + d) - std::max(0.0, p - d) + 1e-12) * d;
  variance += shareEffect * shareEffect;
  // The weather: a day's degree days about the normal as two AR(1)
  // anomalies of the mean temperature, 3 K with 0,8 from one day to the
  // next and 1 K with 0,985, counting only as far as the day heats.
  constexpr double FastKelvin = 3.0, FastPersistence = 0.8, SlowKelvin = 1.0, SlowPersistence = 0.985;
  const double perMille = 1000.0 / calendar_.Normal().Total();
  double fastSum = 0.0, slowSum = 0.0, weather = 0.0;
  // Goes day by day; the first and last steps may be parts of a day. Days with measured weather
  // add no uncertainty, they only let the earlier anomalies fade.
  for (std::int64_t t = from; t < to;) {
    const std::int64_t end = std::min(to, calendar_.NextDayStart(t));
    if (!calendar_.MeasuredAt(t)) {
      // A day of normally 12 K·d or more heats all day; a summer day rarely.
      const double heating = std::min(1.0, calendar_.NormalSharePerDayAt(t) / perMille / 12.0);
      const double part = static_cast<double>(end - t) / Day;
      const double fast = FastKelvin * heating * part, slow = SlowKelvin * heating * part;
      // fastSum and slowSum carry the faded sum of the earlier days, so one product covers the
      // covariances with them all; they must be updated after this line. Two full heating days of
      // 3 K give 9 + 9 + 2 · 3 · 0,8 · 3 = 32,4 for the fast part, where independent days would
      // give 18.
      weather +=
          fast * fast + 2.0 * fast * FastPersistence * fastSum + slow * slow + 2.0 * slow * SlowPersistence * slowSum;
      fastSum = FastPersistence * fastSum + fast;
      slowSum = SlowPersistence * slowSum + slow;
    } else {
      fastSum *= FastPersistence;
      slowSum *= SlowPersistence;
    }
    t = end;
  }
  // Turns kelvin days into litres through K before adding them.
  variance += std::pow(model_.litresPerMille * perMille, 2.0) * weather;
  return std::sqrt(variance);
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

// Starts at the last reading, takes off the modelled use and adds the deliveries since. With
// atTime a reading or delivery at that very time counts; without it both are left out, so the
// result is what the model expected before them. Nothing is returned unfitted or with no earlier
// reading.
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
  double litres = reading.litres - UsedBetween(reading.time, time) +
                  DeliveredBetween(deliveries_, reading.time, atTime ? time : time - 1);
  // Model error may carry the content below empty or above full, so it is held between them;
  // without a known full content there is no upper limit.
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
  std::int64_t time = readings_.back().time;
  if (!deliveries_.empty())
    time = std::max(time, deliveries_.back().time);
  // Without a fit there is no rate, so the deliveries are added to the last reading and no use is
  // taken off.
  if (!model_.fitted)
    return KnownContent{.time = time,
                        .litres = readings_.back().litres + DeliveredBetween(deliveries_, readings_.back().time, time)};
  // Safe to dereference: the model is fitted and the time is not before the last reading, so
  // Carried finds one.
  return KnownContent{.time = time, .litres = *LitresAt(time)};
}

double ForecastModel::LitresAfter(KnownContent start, std::int64_t time) const
{
  // May go below zero, and deliveries after start are not counted; ForecastFrom does the clamping
  // itself.
  return start.litres - UsedBetween(start.time, time);
}

// Walks from midnight to midnight until the content would pass the wanted level, and interpolates
// in that day: from 520 down to 510 litres at 20 a day is 12 hours. A start at or below the level
// gives its own time. The horizon is checked at the start of a step, so a result may lie slightly
// past it.
std::optional<std::int64_t> ForecastModel::TimeDownTo(KnownContent start, double litres, std::int64_t horizon) const
{
  if (start.litres <= litres)
    return start.time;
  double content = start.litres;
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

std::int64_t CalendarDaysLater(std::int64_t time, int days)
{
  const auto t = static_cast<std::time_t>(time);
  std::tm parts{};
  localtime_r(&t, &parts);
  // mktime brings a day outside the month back into range, so negative counts work: 3 March less
  // 14 days is day -11, which is 17 February in a common year. With tm_isdst at -1 it finds the
  // summer time itself, and the clock time stays the same across a change.
  parts.tm_mday += days;
  parts.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&parts));
}

// Counts the local midnights between the two, not spans of 24 hours: from 23:00 to 01:00 the next
// day is 1.
int CalendarDaysBetween(std::int64_t from, std::int64_t to)
{
  return static_cast<int>((sys_days{LocalDate(to)} - sys_days{LocalDate(from)}).count());
}

// The checks run in order and the first that fails sets the kind and returns, leaving the later
// fields at their defaults; a caller must look at kind before it uses the dates.
Forecast ForecastFrom(const ForecastModel& model, double reserveLitres, std::optional<double> fullLitres,
                      int leadTimeDays, std::int64_t now)
{
  Forecast forecast;
  forecast.reserveLitres = reserveLitres;
  forecast.leadTimeDays = leadTimeDays;
  forecast.model = model.Use();
  if (!fullLitres) {
    forecast.kind = ForecastKind::CannotCompute;
    return forecast;
  }
  const UseModel& use = model.Use();
  const std::optional<KnownContent> latest = model.Latest();
  if (!use.fitted || !latest || use.readingsUsed < 2 || use.historyDays * Day < LeastHistorySeconds) {
    forecast.kind = ForecastKind::TooFewReadings;
    return forecast;
  }
  forecast.start = *latest;
  forecast.litresPerDay = model.LitresPerDayAt(now);
  // Negated as a whole, so a rate that is not a number also ends here.
  if (!(use.baseLitresPerDay > 0.0 || use.litresPerMille > 0.0)) {
    forecast.kind = ForecastKind::NotFalling;
    return forecast;
  }
  // One centimetre of dipstick is no rate to forecast from.
  if (use.fallCm < LeastFallCm) {
    forecast.kind = ForecastKind::TooFewReadings;
    return forecast;
  }
  const std::int64_t horizon = std::max(now, latest->time) + TenYears;
  const std::optional<std::int64_t> reserve = model.TimeDownTo(*latest, reserveLitres, horizon);
  if (!reserve) {
    forecast.kind = ForecastKind::BeyondTenYears;
    return forecast;
  }
  forecast.reserveTime = *reserve;
  // Both ends start at the reserve time, so a reserve already reached has a range of no width.
  forecast.earliestTime = forecast.latestTime = *reserve;
  forecast.orderTime = CalendarDaysLater(*reserve, -leadTimeDays);
  if (*reserve <= now) {
    forecast.kind = ForecastKind::ReserveReached;
  } else {
    forecast.kind = ForecastKind::Reaches;
    forecast.daysLeft = std::max(0, CalendarDaysBetween(now, *reserve));
    // 1,2816 standard deviations each side hold 80 %.
    const double z = 1.2816 * model.UseSpread(latest->time, *reserve);
    // A higher level is reached sooner, so adding z gives the early end and subtracting it the
    // late one. A spread of 200 litres about a reserve of 500 gives levels of about 756 and 244;
    // the lower one stops at empty.
    forecast.earliestTime = model.TimeDownTo(*latest, reserveLitres + z, horizon).value_or(*reserve);
    if (const std::optional<std::int64_t> late = model.TimeDownTo(*latest, std::max(0.0, reserveLitres - z), horizon))
      forecast.latestTime = *late;
    else
      forecast.latestTime = horizon, forecast.latestBeyondTenYears = true;
    // If the latest content is already below the raised level, the walk returns that entry's time,
    // which may be past; the range then begins now.
    forecast.earliestTime = std::max(forecast.earliestTime, std::min(now, *reserve));
  }
  forecast.orderNow = forecast.orderTime <= now;
  // What fits on the day the oil comes: ordered then, or now if that is past.
  const std::int64_t orderDay = std::max({forecast.orderTime, now, latest->time});
  forecast.deliveryTime = CalendarDaysLater(orderDay, leadTimeDays);
  // Oil still expected in the tank on delivery takes up room; a content below zero counts as
  // empty, so it does not enlarge the order.
  const double room = FillLimit * *fullLitres - std::max(0.0, model.LitresAfter(*latest, forecast.deliveryTime));
  // Rounds down, so the order does not exceed the room; too little room for one step gives 0.
  forecast.orderLitres = room > 0.0 ? std::floor(room / OrderRoundingLitres) * OrderRoundingLitres : 0.0;
  return forecast;
}

} // namespace pegulon
