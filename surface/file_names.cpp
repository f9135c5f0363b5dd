// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/file_names.h"

namespace pegulon {

namespace {

// Builds a file name from a prefix, a cleaned subject, an ISO date and a suffix. Only the subject
// is cleaned; the other texts go in as given. The subject must be lowered first, since capitals
// would turn into dashes here.
QString Spelt(QChar c)
{
  switch (c.unicode()) {
  case u'ä':
    return QStringLiteral("ae");
  case u'ö':
    return QStringLiteral("oe");
  case u'ü':
    return QStringLiteral("ue");
  case u'ß':
    return QStringLiteral("ss");
  default:
    break;
  }
  if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u',')
    return QString(c);
  return QStringLiteral("-");
}

} // namespace

QString SuggestedFileName(const QString& what, const QString& subject, const QDate& day, const QString& suffix)
{
  QString part;
  for (const QChar c : subject.toLower()) {
    const QString spelt = Spelt(c);
    // Drops leading and repeated dashes: "Öl  Tank (2)" becomes "oel-tank-2-", and the loop below
    // trims the end.
    if (spelt == QLatin1String("-") && (part.isEmpty() || part.endsWith(QLatin1Char('-'))))
      continue;
    part += spelt;
  }
  while (part.endsWith(QLatin1Char('-')))
    part.chop(1);
  QString name = what;
  if (!part.isEmpty())
    name += QLatin1Char('-') + part;
  return name + QLatin1Char('-') + day.toString(Qt::ISODate) + QLatin1Char('.') + suffix;
}

} // namespace pegulon
