// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tank_inputs.h"

#include "app/ends_choice.h"
#include "calc/number_text.h"

#include <QLineEdit>

#include <cmath>

namespace pegulon {

// Reads the fields as numbers and words the messages for a tank that cannot be computed. An empty
// FieldValue() result is what MissingMeasureMessage() looks for, reporting the diameter before the
// length. TooShortMessage() needs both measures in a TankShape, so it belongs after that check.
std::optional<double> FieldValue(const QLineEdit& field) { return NumberFromText(field.text().toStdString()); }

QString NotANumberMessage(const QString& fieldName)
{
  return QStringLiteral("Der Wert für %1 ist keine gültige Zahl ! Bitte erneut eingeben !").arg(fieldName);
}

std::optional<QString> MissingMeasureMessage(const std::optional<double>& diameter, const std::optional<double>& length,
                                             TankForm form)
{
  if (!diameter)
    return NotANumberMessage(QStringLiteral("Tankdurchmesser D"));
  // A missing length is passed over for a sphere, so callers must not read it there.
  if (!length && form != TankForm::Sphere)
    return NotANumberMessage(form == TankForm::Upright ? QStringLiteral("Tankhöhe H") : QStringLiteral("Tanklänge L"));
  return std::nullopt;
}

std::optional<QString> TooShortMessage(const TankShape& tank)
{
  // A sphere has no length and no ends.
  if (tank.ends.kind == EndKind::Flat || tank.form == TankForm::Sphere)
    return std::nullopt;
  const double shortest = ShortestLength(tank.diameter, tank.ends);
  // A length exactly equal to the shortest passes. The negated comparison also lets a length that
  // is not a number through without a message.
  if (!(tank.length < shortest) || !std::isfinite(shortest))
    return std::nullopt;
  // Rounded up, so that the length named can be typed and computed.
  const double shown = std::ceil(shortest * 1000.0) / 1000.0;
  // A shortest length of 0.7741 m is named as 0.775 m; rounded to the nearest millimetre it would
  // be 0.774 m, which this check would refuse again.
  return QStringLiteral("Der Tank ist kürzer als seine beiden Böden ! Mit %1 und D = %2 m ist die %3 über alles "
                        "mindestens %4 m. Bitte erneut eingeben !")
      .arg(EndsTitleText(tank.ends), QString::fromStdString(NumberToText(tank.diameter)),
           tank.form == TankForm::Upright ? QStringLiteral("Tankhöhe H") : QStringLiteral("Tanklänge L"),
           QString::fromStdString(NumberToText(shown)));
}

} // namespace pegulon
