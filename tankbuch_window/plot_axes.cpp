// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/plot_axes.h"

#include "tankbuch/report_numbers.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cmath>

namespace pegulon {

namespace {

constexpr std::int64_t Day = 24 * 60 * 60;

// Qt's short month names follow the desktop's language; the window speaks German.
constexpr std::array<const char*, 12> Months{"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                             "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};

std::int64_t Midnight(QDate date) { return QDateTime(date, QTime(0, 0)).toSecsSinceEpoch(); }

QDate LocalDate(std::int64_t time) { return QDateTime::fromSecsSinceEpoch(time).date(); }

// Marks at every step-th day, counted from the first midnight in the range.
std::vector<AxisMark> DayMarks(TimeRange range, int stepDays)
{
  std::vector<AxisMark> marks;
  for (QDate day = LocalDate(range.first); Midnight(day) <= range.last; day = day.addDays(stepDays))
    if (Midnight(day) >= range.first)
      marks.push_back({.value = static_cast<double>(Midnight(day)), .label = day.toString(QStringLiteral("dd.MM."))});
  return marks;
}

std::vector<AxisMark> HalfMonthMarks(TimeRange range)
{
  std::vector<AxisMark> marks;
  const QDate start = LocalDate(range.first);
  for (QDate month(start.year(), start.month(), 1); Midnight(month) <= range.last; month = month.addMonths(1))
    for (const QDate day : {month, month.addDays(14)})
      if (Midnight(day) >= range.first && Midnight(day) <= range.last)
        marks.push_back(
            {.value = static_cast<double>(Midnight(day)), .label = day.toString(QStringLiteral("dd.MM.yy"))});
  return marks;
}

// Marks at the first of every step-th month, counted from January so that
// quarters start in January, April, July and October.
std::vector<AxisMark> MonthMarks(TimeRange range, int stepMonths)
{
  std::vector<AxisMark> marks;
  const QDate start = LocalDate(range.first);
  const int startIndex = start.year() * 12 + start.month() - 1;
  for (int index = (startIndex + stepMonths - 1) / stepMonths * stepMonths;; index += stepMonths) {
    const QDate first(index / 12, index % 12 + 1, 1);
    const std::int64_t at = Midnight(first);
    if (at > range.last)
      break;
    if (at < range.first)
      continue;
    const QString label =
        stepMonths >= 12 ? QString::number(first.year())
                         : QStringLiteral("%1 %2").arg(QString::fromUtf8(Months[first.month() - 1])).arg(first.year());
    marks.push_back({.value = static_cast<double>(at), .label = label});
  }
  return marks;
}

} // namespace

TimeRange SpanRange(PlotSpan span, TimeRange everything, std::int64_t now)
{
  switch (span) {
  case PlotSpan::LastYear:
    return {.first = Midnight(LocalDate(now).addYears(-1)), .last = now};
  case PlotSpan::Season: {
    const QDate today = LocalDate(now);
    const int firstYear = today.month() >= 7 ? today.year() : today.year() - 1;
    return {.first = Midnight(QDate(firstYear, 7, 1)), .last = Midnight(QDate(firstYear + 1, 7, 1))};
  }
  case PlotSpan::Everything:
    break;
  }
  return everything;
}

std::vector<AxisMark> TimeMarks(TimeRange range, int most)
{
  most = std::max(most, 2);
  // The firsts of months inside the range, at least: a step that gives
  // more marks than `most` on this count is passed over without making
  // them (a century of readings holds 1 200 months, each a time zone look-up).
  const QDate first = LocalDate(range.first), last = LocalDate(range.last);
  const int months = std::max(0, (last.year() - first.year()) * 12 + last.month() - first.month());
  // Days only where the firsts of months are too few to read a time by.
  if (months < 3 && MonthMarks(range, 1).size() < 3) {
    const std::int64_t span = range.last - range.first;
    for (const int stepDays : {1, 2})
      if (span / (stepDays * Day) < most)
        return DayMarks(range, stepDays);
    if (span / (15 * Day) < most)
      return HalfMonthMarks(range);
  }
  for (const int stepMonths : {1, 3, 12, 24, 60, 120}) {
    if (months / stepMonths > most)
      continue;
    std::vector<AxisMark> marks = MonthMarks(range, stepMonths);
    if (static_cast<int>(marks.size()) <= most)
      return marks;
  }
  return MonthMarks(range, 1200);
}

std::vector<AxisMark> LitreMarks(double top, int most)
{
  most = std::max(most, 2);
  top = top > 0.0 && std::isfinite(top) ? top : 1.0;
  // The smallest round step that covers top in at most `most` intervals.
  double step = std::pow(10.0, std::floor(std::log10(top / most)));
  for (const double factor : {1.0, 2.0, 5.0, 10.0, 20.0})
    if (std::ceil(top / (step * factor) - 1e-9) <= most) {
      step *= factor;
      break;
    }
  const int intervals = std::max(2, static_cast<int>(std::ceil(top / step - 1e-9)));
  const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  std::vector<AxisMark> marks;
  for (int i = 0; i <= intervals; ++i)
    marks.push_back({.value = i * step, .label = QString::fromStdString(GroupedText(i * step, decimals)) + " l"});
  return marks;
}

} // namespace pegulon
