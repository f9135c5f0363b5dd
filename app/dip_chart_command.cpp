// SPDX-License-Identifier: GPL-3.0-or-later
// "Peiltabelle…": the dip chart of the tank in the fields, with the chosen
// ends, in its own window; the fill height plays no part.

#include "app/main_window.h"

#include "app/chart_window.h"
#include "app/tank_inputs.h"
#include "surface/message_box.h"

#include <QLineEdit>

namespace pegulon {

void Form1::OpenDipChart()
{
  std::optional<TankShape> tank;
  if (!choice_.maker) {
    const std::optional<double> dValue = FieldValue(*D);
    const std::optional<double> lValue = FieldValue(*L);
    if (const std::optional<QString> missing = MissingMeasureMessage(dValue, lValue, choice_.form))
      return ShowMessage(this, *missing);
    tank = FieldsShape();
    if (const std::optional<QString> tooShort = TooShortMessage(*tank))
      return ShowMessage(this, *tooShort);
  }

  const bool opening = !chart_;
  if (opening)
    chart_ = new ChartWindow(this);
  if (const std::optional<QString> problem =
          tank ? chart_->ShowTank(*tank)
               : chart_->ShowMakerChart(choice_.maker->file, choice_.maker->chart, choice_.count)) {
    if (opening)
      delete chart_;
    return ShowMessage(this, *problem);
  }
  chart_->setPalette(palette());
  chart_->show();
  chart_->raise();
  chart_->activateWindow();
}

} // namespace pegulon
