// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/tank_line.h"

#include "tankbuch/report_numbers.h"
#include "tankbuch/tank_content.h"
#include "text/outside_text.h"

#include <QFileInfo>

#include <cmath>

namespace pegulon {

// Joins the description, the number of tanks and the full litres into one line. With a chart, the
// count comes from the chart and is named even for one tank; without one, it comes from the shape
// and is named only above one. So a single sphere gives just its title and litres, two add ", 2
// Tanks".
QString TankLine(const TankShape& shape, const std::optional<StoredChart>& chart)
{
  const int count = chart ? chart->count : shape.count;
  const QString tanks = count == 1 ? QStringLiteral("1 Tank") : QStringLiteral("%1 Tanks").arg(count);
  QString line;
  if (chart) {
    // The file's name as it is, its controls escaped.
    line = QStringLiteral("Peiltabelle des Herstellers %1, %2")
               .arg(QString::fromStdString(
                        EscapedText(QFileInfo(QString::fromStdString(chart->source)).fileName().toStdString())),
                    tanks);
  } else {
    line = QString::fromStdString(FormTitle(shape.form));
    if (shape.form != TankForm::Sphere)
      line += QStringLiteral(", ") + QString::fromStdString(EndsTitle(shape.ends));
    if (count > 1)
      line += QStringLiteral(", ") + tanks;
  }
  const std::optional<double> full = ContentOf(shape, chart).fullLitres;
  // An infinite, NaN or zero content is left out, so half-typed measures give a shorter line
  // instead of a senseless number.
  if (full && std::isfinite(*full) && *full > 0.0)
    line += QStringLiteral(" · voll %1 l").arg(QString::fromStdString(GroupedText(*full)));
  return line;
}

} // namespace pegulon
