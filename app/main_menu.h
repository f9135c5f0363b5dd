// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calc/tank_shape.h"

#include <QMenuBar>

class QAction;
class QActionGroup;

namespace pegulon {

// The menu bar above the main window's layout: "Datei", "Tank", "Ansicht"
// and "Hilfe", each item reachable by Alt and its underlined letter. It
// tells the window what was chosen and shows the window's choices.
class MainMenu : public QMenuBar {
  Q_OBJECT
public:
  explicit MainMenu(QWidget* form1);

  // Checks the item of these ends; none for ends the menu does not offer.
  void ShowEnds(const TankEnds& ends);
  void ShowHighContrast(bool on);

signals:
  void DipChartRequested();
  void TankbuchRequested();
  void QuitRequested();
  void EndsChosen(const pegulon::TankEnds& ends);
  void HighContrastChosen(bool on);
  void FormulaRequested();
  void PictureRequested();
  void AboutRequested();

private:
  QMenu* AddMenu(const QString& name, const QString& title);
  QAction* AddItem(QMenu& menu, const QString& name, const QString& text);

  QActionGroup* ends_ = nullptr;
  QAction* highContrast_ = nullptr;
};

} // namespace pegulon
