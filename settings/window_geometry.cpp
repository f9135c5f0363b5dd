// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/window_geometry.h"

#include "settings/input_settings.h"

#include <QStringList>

#include <array>

namespace pegulon {

namespace {

// Keeps window rectangles and splitter sizes as comma-separated numbers in the input store.
// Reading checks each number and gives nothing for text it can't use; storing reads the old value
// back first and writes only when it differs.
const QString Section = QStringLiteral("Fenster");
constexpr int LargestSide = 100000; // far beyond any screen; anything larger is no window's

} // namespace

std::optional<QRect> StoredWindowGeometry(const QString& window)
{
  // Empty parts are kept so that a stray comma spoils the count: ",10,20,800,600" has five parts
  // and is refused. An absent key gives one empty part and fails the same test.
  const QStringList parts = ReadSetting(QString::fromLatin1(ApplicationTitle), Section, window, QString())
                                .split(QLatin1Char(','), Qt::KeepEmptyParts);
  if (parts.size() != 4)
    return std::nullopt;
  std::array<int, 4> numbers{};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    bool ok = false;
    numbers[i] = parts[static_cast<qsizetype>(i)].trimmed().toInt(&ok);
    // The bound also keeps QRect's sum of position and size far from overflowing an int.
    if (!ok || numbers[i] < -LargestSide || numbers[i] > LargestSide)
      return std::nullopt;
  }
  const QRect rect(numbers[0], numbers[1], numbers[2], numbers[3]);
  if (rect.width() <= 0 || rect.height() <= 0)
    return std::nullopt;
  return rect;
}

void StoreWindowGeometry(const QString& window, const QRect& geometry)
{
  const QString text =
      QStringLiteral("%1,%2,%3,%4").arg(geometry.x()).arg(geometry.y()).arg(geometry.width()).arg(geometry.height());
  // An absent or unusable entry reads as nullopt, which differs from any rectangle, so it is
  // written.
  if (StoredWindowGeometry(window) != geometry)
    WriteSetting(QString::fromLatin1(ApplicationTitle), Section, window, text);
}

QList<int> StoredSplit(const QString& key)
{
  QList<int> sizes;
  const QString text = ReadSetting(QString::fromLatin1(ApplicationTitle), Section, key, QString());
  for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int size = part.trimmed().toInt(&ok);
    // Zero is allowed, unlike a window's side, and one bad part discards the whole list.
    if (!ok || size < 0 || size > LargestSide)
      return {};
    sizes.append(size);
  }
  return sizes;
}

void StoreSplit(const QString& key, const QList<int>& sizes)
{
  QStringList parts;
  for (int size : sizes)
    parts << QString::number(size);
  if (StoredSplit(key) != sizes)
    WriteSetting(QString::fromLatin1(ApplicationTitle), Section, key, parts.join(QLatin1Char(',')));
}

} // namespace pegulon
