// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QtGlobal>

// Times for entries that a test then asks about relative to now (the last
// 30 days, the current heating season, the forecast): they are taken from
// the clock of the run, so that a test means the same on every day it runs.
// Noon in UTC keeps the local date the UTC date in Central Europe.

namespace pegulon::test {

// Noon UTC of the day so many days before today.
inline QDateTime NoonDaysAgo(int days)
{
  return QDateTime(QDateTime::currentDateTimeUtc().date().addDays(-days), QTime(12, 0), Qt::UTC);
}

// As --zeit takes it, to the second, in UTC.
inline QString ZeitText(const QDateTime& time)
{
  return time.toUTC().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")) + QLatin1Char('Z');
}

// The heating season (1 July to 30 June) a day lies in, as it is listed: "2026/27".
inline QString SeasonOf(const QDate& day)
{
  const int first = day.month() >= 7 ? day.year() : day.year() - 1;
  return QStringLiteral("%1/%2").arg(first).arg((first + 1) % 100, 2, 10, QLatin1Char('0'));
}

// Whether the run's clock is libfaketime's. Its preload opens a file at the
// start of every program, which then takes a closed standard output's
// descriptor: rows about a closed output cannot be run under it.
inline bool UnderFakedClock() { return qEnvironmentVariable("LD_PRELOAD").contains(QLatin1String("faketime")); }

} // namespace pegulon::test
