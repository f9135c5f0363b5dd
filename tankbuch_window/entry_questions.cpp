// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/entry_questions.h"

#include "calc/number_text.h"
#include "tankbuch/derived_entries.h"
#include "tankbuch/entry_checks.h"
#include "tankbuch/report_numbers.h"
#include "tankbuch/tank_content.h"
#include "tankbuch/time_text.h"

#include <algorithm>
#include <cmath>

namespace pegulon {

// Builds the German sentences shown before a doubtful entry is stored and around deleting a tank.
// The first two functions judge an entry against the loaded log and return an empty string when
// there is nothing to ask. A delivery is checked against the log as already derived, while a
// reading is tried out in a copy of the log that is derived anew. The two tank texts depend just
// on the name, the count and the path passed in.
QString DeliveryQuestion(const LoadedLog& loaded, const DeliveryInput& delivery)
{
  if (NoRoomReason(loaded.derived, delivery).empty())
    return {};
  const std::optional<double> room = FreeLitresAt(loaded.derived, delivery.timeUtc);
  return QStringLiteral("Passt nicht in den Tank: frei sind etwa %1 l.")
      .arg(QString::fromStdString(GroupedText(room.value_or(0.0))));
}

QString ReadingQuestion(const LoadedLog& loaded, const ReadingInput& reading, std::int64_t now)
{
  // The log as it would be with the reading: the Tankbuch marks a rise
  // without a delivery there.
  TankLog log = loaded.log;
  // The search relies on the readings being in time order. upper_bound puts the new reading after
  // one of the same time, so that one counts as the reading before it.
  const auto at =
      std::upper_bound(log.readings.begin(), log.readings.end(), reading.timeUtc,
                       [](std::int64_t time, const ReadingEntry& entry) { return time < entry.reading.timeUtc; });
  if (at == log.readings.begin())
    return {};
  // Both the earlier reading and the index are taken before the insert, which invalidates the
  // iterator at.
  const ReadingInput before = (at - 1)->reading;
  const auto index = static_cast<std::size_t>(at - log.readings.begin());
  log.readings.insert(at, ReadingEntry{.id = 0, .reading = reading});
  const DerivedLog derived = DeriveLog(log, DeriveOptions{.now = now, .energyKwhPerLitre = std::nullopt});
  // The index finds the tried reading again among the derived ones, which run parallel to the log;
  // the size test keeps the access in range.
  if (index >= derived.readings.size() || !derived.readings[index].missingDelivery)
    return {};
  // The height is rounded to one decimal for the question, so 65.34 becomes 653.4, then 653, then
  // 65.3.
  return QStringLiteral("Seit der Peilung vom %1 (%2 cm) ist der Tank voller geworden, ohne eine Lieferung "
                        "dazwischen. Fehlt eine Lieferung?")
      .arg(QString::fromStdString(LocalDateTimeText(before.timeUtc)),
           QString::fromStdString(NumberToText(std::round(FillHeightCm(before, ContentOf(log.tank)) * 10.0) / 10.0)));
}

QString DeleteTankQuestion(const QString& name, int entries)
{
  if (entries == 0)
    return QStringLiteral("Den Tank „%1“ ohne Einträge löschen?").arg(name);
  const QString with = entries == 1 ? QStringLiteral("mit seinem einen Eintrag")
                                    : QStringLiteral("mit seinen %1 Einträgen").arg(entries);
  return QStringLiteral("Den Tank „%1“ %2 löschen? %3 vorher als CSV-Datei neben dem Tankbuch gesichert.")
      .arg(name, with, entries == 1 ? QStringLiteral("Der Eintrag wird") : QStringLiteral("Die Einträge werden"));
}

QString TankDeletedText(const QString& name, int entries, const QString& csvPath)
{
  if (entries == 0)
    return QStringLiteral("Der Tank „%1“ ist gelöscht.").arg(name);
  return QStringLiteral("Der Tank „%1“ ist gelöscht. %2 in\n%3")
      .arg(name, entries == 1 ? QStringLiteral("Sein Eintrag steht") : QStringLiteral("Seine Einträge stehen"),
           csvPath);
}

} // namespace pegulon
