// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ends_choice.h"

#include "calc/number_text.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace pegulon {

namespace {

// Holds the tank ends offered in the menu and turns ends and litres into the German texts the
// window shows. The table is the shared source: EndsChoices hands it out in menu order, and
// EndsTitleText searches it for a title that EndsLineText then extends. The functions keep no
// state, so they can be called in any order.
constexpr EndsChoice Choices[] = {
    {.ends = FlatEnds, .title = "Flache Böden", .menuText = "&Flache Böden", .name = "Boden_flach"},
    {.ends = KloepperEnds,
     .title = "Klöpperböden (DIN 28011)",
     .menuText = "&Klöpperböden (DIN 28011)",
     .name = "Boden_kloepper"},
    {.ends = KorbbogenEnds,
     .title = "Korbbogenböden (DIN 28013)",
     .menuText = "K&orbbogenböden (DIN 28013)",
     .name = "Boden_korbbogen"},
    {.ends = HemisphericalEnds, .title = "Halbkugelböden", .menuText = "&Halbkugelböden", .name = "Boden_halbkugel"},
    {.ends = EllipsoidalEnds,
     .title = "Elliptische Böden (2:1)",
     .menuText = "&Elliptische Böden (2:1)",
     .name = "Boden_ellipse"},
};

} // namespace

std::span<const EndsChoice> EndsChoices() { return Choices; }

QString EndsTitleText(const TankEnds& ends)
{
  const auto* choice = std::find_if(std::begin(Choices), std::end(Choices),
                                    [&](const EndsChoice& offered) { return offered.ends == ends; });
  // Ends the menu does not offer, as a stored crown and knuckle: calc's title.
  return choice != std::end(Choices) ? QString::fromUtf8(choice->title) : QString::fromStdString(EndsTitle(ends));
}

QString EndsLineText(const TankEnds& ends)
{
  // Flat ends add nothing to the length, so the note on how L is measured is left out.
  if (ends.kind == EndKind::Flat)
    return EndsTitleText(ends);
  return EndsTitleText(ends) + QStringLiteral(", L über alles");
}

QString LitresText(double litres)
{
  // The limit is 9.95 because that is where one decimal would round up to 10: 9.94 gives "9,9 l",
  // while 9.96 gives "10 l".
  if (litres < 9.95)
    return QString::fromStdString(NumberToText(std::round(litres * 10.0) / 10.0)) + QStringLiteral(" l");
  // The test below is written so that NaN fails it too; neither NaN nor a huge value reaches the
  // cast to qint64.
  const double whole = std::round(litres);
  // Beyond the digits a double holds exactly, groups would show noise.
  if (!(whole < 1e15))
    return QString::fromStdString(NumberToText(whole)) + QStringLiteral(" l");
  QString digits = QString::number(static_cast<qint64>(whole));
  // Works from the right, so positions still to come do not shift: 1234567 becomes "1234 567",
  // then "1 234 567". Three digits or fewer get no gap.
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
    digits.insert(at, u' ');
  return digits + QStringLiteral(" l");
}

QString OverAllExplanation()
{
  return QStringLiteral("L über alles: die ganze Länge des Tanks von Scheitel zu Scheitel seiner beiden Böden, "
                        "außen gemessen");
}

TankEnds EndsFromStoredName(const QString& name) { return EndsFromName(name.toStdString()).ends.value_or(FlatEnds); }

} // namespace pegulon
