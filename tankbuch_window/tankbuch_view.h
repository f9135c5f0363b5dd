// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the main window knows of the Tankbuch window. The window comes in a
// Qt plugin of its own, loaded the first time it is opened, so that Qt
// Charts and SQLite cost nothing at start-up; this header needs neither.

#include "calc/tank_shape.h"
#include "tankbuch/tankbuch_entries.h"

#include <QString>
#include <QWidget>
#include <QtPlugin>

#include <functional>
#include <optional>
#include <string>

namespace pegulon {

// The tank the main window computes, to start a tank of the Tankbuch from:
// its form, measures, ends and count, and the maker's chart in use with its
// rows copied (so that the file may go). A measure not typed as a number is
// 0 and is asked for in the dialog.
struct FieldsTank {
  TankShape shape;
  std::optional<StoredChart> chart; // its count is the shape's
};

class TankbuchView : public QWidget {
public:
  using TankSource = std::function<FieldsTank()>;
  using QWidget::QWidget;

  // Opens the store. The German message why there is no log to show; a
  // file that was put aside is told here too and the window opens on the
  // new one.
  virtual std::optional<QString> Open(const std::string& path) = 0;
  virtual void SetHighContrast(bool on) = 0;
};

// The plugin's one service: a Tankbuch window owned by the main window.
class TankbuchModule {
public:
  virtual ~TankbuchModule() = default;
  virtual TankbuchView* MakeWindow(QWidget* mainWindow, TankbuchView::TankSource fieldsTank) = 0;
};

} // namespace pegulon

// The interface's name and version: a plugin built against another version
// of this header is not taken.
#define PEGULON_TANKBUCH_MODULE_IID "de.pegulon.Pegulon.TankbuchModule/3"
Q_DECLARE_INTERFACE(pegulon::TankbuchModule, PEGULON_TANKBUCH_MODULE_IID)
