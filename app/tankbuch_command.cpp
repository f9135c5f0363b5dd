// SPDX-License-Identifier: GPL-3.0-or-later
// "Tankbuch…": the log in the user's data folder, in its own window; a tank
// started there starts from the fields' tank.

#include "app/main_window.h"

#include "app/module_loader.h"
#include "app/tank_inputs.h"
#include "surface/message_box.h"
#include "tankbuch/tankbuch_path.h"
#include "tankbuch_window/tankbuch_view.h"

#include <QLineEdit>

namespace pegulon {

// The tank as the window computes it, the maker's chart and all: the
// Tankbuch must hold the same litres as the line under the menu bar.
FieldsTank Form1::ComputedTank() const
{
  const bool sphere = choice_.form == TankForm::Sphere;
  FieldsTank tank{.shape = {.form = choice_.form,
                            .diameter = FieldValue(*D).value_or(0.0),
                            .length = sphere ? 0.0 : FieldValue(*L).value_or(0.0),
                            .ends = choice_.ends,
                            .count = choice_.count},
                  .chart = std::nullopt};
  if (choice_.maker)
    tank.chart = StoredChart{
        .id = 0, .source = choice_.maker->file.toStdString(), .chart = choice_.maker->chart, .count = choice_.count};
  return tank;
}

void Form1::OpenTankbuch()
{
  if (!tankbuch_) {
    const std::string path = DefaultTankbuchPath();
    if (path.empty())
      return ShowMessage(this, QStringLiteral("Für das Tankbuch gibt es keinen Ordner: HOME ist nicht gesetzt."));
    // Qt Charts and SQLite come with the window's plugin, not at start-up.
    QString missing;
    auto* module = LoadModuleOf<TankbuchModule>(QStringLiteral("pegulon-tankbuch"), missing);
    if (!module)
      return ShowMessage(this, missing);
    TankbuchView* window = module->MakeWindow(this, [this] { return ComputedTank(); });
    if (const std::optional<QString> problem = window->Open(path)) {
      delete window;
      return ShowMessage(this, *problem);
    }
    tankbuch_ = window;
    tankbuch_->setPalette(palette());
    tankbuch_->SetHighContrast(highContrast_);
  }
  tankbuch_->show();
  tankbuch_->raise();
  tankbuch_->activateWindow();
}

} // namespace pegulon
