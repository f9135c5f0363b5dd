// SPDX-License-Identifier: GPL-3.0-or-later
// The command "Inhalt berechnen": read the fields, compute the content of
// the tank chosen in the menu "Tank" (its form and ends, or the maker's
// chart, and the number of linked tanks), show the litres and start the
// gauge.

#include "app/main_window.h"

#include "app/result_announcer.h"
#include "app/tank_inputs.h"
#include "calc/number_text.h"
#include "calc/tank_shape.h"
#include "chart/maker_chart.h"
#include "surface/message_box.h"
#include "surface/step_timer.h"

#include <QLineEdit>

#include <optional>

namespace pegulon {

namespace {

QString ToText(double value) { return QString::fromStdString(NumberToText(value)); }

// A result wider than the field shows its first digits, not its last.
void ShowResult(QLineEdit& field, double litres)
{
  field.setText(ToText(litres));
  field.setCursorPosition(0);
}

} // namespace

void Form1::cmd_start_Click()
{
  announcer_->Clear();
  ResetAll();
  // All three are read before any is judged; a field the tank does not use
  // is not judged at all.
  const std::optional<double> hValue = FieldValue(*h);
  const std::optional<double> dValue = FieldValue(*D);
  const std::optional<double> lValue = FieldValue(*L);
  if (!hValue)
    return ShowMessage(this, NotANumberMessage(QStringLiteral("Füllhöhe h")));
  ContentResult result;
  std::optional<TankShape> tank;
  if (choice_.maker) {
    const chart::ContentSource chart = chart::MakerSource(choice_.maker->chart, choice_.count);
    result = chart.content(*hValue);
    if (result.kind == ContentKind::Overfull)
      return ShowMessage(this, QStringLiteral("Die Füllhöhe ist größer als die höchste Zeile der Peiltabelle "
                                              "(%1 cm) ! Bitte erneut eingeben !")
                                   .arg(ToText(chart.fullHeight)));
  } else {
    if (const std::optional<QString> missing = MissingMeasureMessage(dValue, lValue, choice_.form))
      return ShowMessage(this, *missing);
    tank = FieldsShape();
    result = TankContent(*hValue, *tank);
    if (result.kind == ContentKind::Overfull)
      return ShowMessage(this,
                         choice_.form == TankForm::Upright
                             ? QStringLiteral("Die Füllhöhe ist größer als die Tankhöhe H ! Bitte erneut eingeben !")
                             : QStringLiteral("Die Füllhöhe ist größer als der Tankdurchmesser ! Bitte erneut "
                                              "eingeben !"));
  }
  switch (result.kind) {
  case ContentKind::Overfull:
    return;
  case ContentKind::CannotCompute:
    if (tank)
      if (const std::optional<QString> tooShort = TooShortMessage(*tank))
        return ShowMessage(this, *tooShort);
    ShowMessage(this, QStringLiteral("Mit diesen Werten lässt sich kein Inhalt berechnen ! Bitte erneut eingeben !"));
    return;
  case ContentKind::Full:
    ShowResult(*txt_Liter, result.litres);
    announcer_->Litres(txt_Liter->text());
    // A tank of no size holds nothing: the gauge does not read full.
    if (result.litres == 0.0)
      return;
    // The gauge sweeps to 100 % as for any fill, and offers the result.
    state_.FillPercent = 100.0;
    Timer1->SetEnabled(true);
    return;
  case ContentKind::Partial:
    state_.CylinderRadius = result.radius;
    ShowResult(*txt_Liter, result.litres);
    announcer_->Litres(txt_Liter->text());
    state_.FillPercent = result.percent;
    Timer1->SetEnabled(true);
    return;
  }
}

} // namespace pegulon
