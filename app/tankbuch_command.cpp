// SPDX-License-Identifier: GPL-3.0-or-later
// "Tankbuch…": the log in the user's data folder, in its own window; a tank
// started there starts from the fields' tank.

#include "app/main_window.h"

#include "app/module_loader.h"
#include "surface/message_box.h"
#include "tankbuch/tankbuch_path.h"
#include "tankbuch_window/tankbuch_view.h"

#include <QLineEdit>

namespace pegulon {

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
    TankbuchView* window = module->MakeWindow(this, [this] {
      return FieldsTank{.diameter = D->text(),
                        .length = L->text(),
                        .ends = choice_.ends,
                        .form = choice_.form,
                        .count = choice_.count};
    });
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
