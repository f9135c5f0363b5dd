// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/number_cells.h"

#include "calc/number_text.h"
#include "tankbuch/report_numbers.h"

#include <QRegularExpression>

namespace pegulon {

QString NumberCell(const std::optional<double>& value, int decimals)
{
  return value ? QString::fromStdString(GroupedText(*value, decimals)) : QString();
}

std::optional<double> TypedNumber(const QString& text)
{
  QString typed = text.trimmed();
  // Only a grouping in threes is taken apart: "12 3" stays a typing error.
  static const QRegularExpression grouped(
      QStringLiteral("^[+-]?[0-9]{1,3}([ \\x{00A0}\\x{202F}\\x{2009}][0-9]{3})+(,[0-9]*)?$"));
  if (grouped.match(typed).hasMatch())
    typed.remove(QRegularExpression(QStringLiteral("[ \\x{00A0}\\x{202F}\\x{2009}]")));
  return NumberFromText(typed.toStdString());
}

} // namespace pegulon
