// SPDX-License-Identifier: GPL-3.0-or-later
// The Tankbuch window as the plugin the main window loads when it is first
// opened.

#include "tankbuch_window/tankbuch_view.h"
#include "tankbuch_window/tankbuch_window.h"

#include <QObject>

namespace pegulon {

class TankbuchPlugin : public QObject, public TankbuchModule {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID PEGULON_TANKBUCH_MODULE_IID)
  Q_INTERFACES(pegulon::TankbuchModule)
public:
  TankbuchView* MakeWindow(QWidget* mainWindow, TankbuchView::TankSource fieldsTank) override
  {
    return new TankbuchWindow(mainWindow, std::move(fieldsTank));
  }
};

} // namespace pegulon

#include "tankbuch_plugin.moc"
