// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calc/tank_shape.h"

#include <QMenuBar>

class QAction;
class QActionGroup;

namespace pegulon {

// The menu bar above the main window's layout: "Datei", "Tank", "Ansicht"
// and "Hilfe", each item reachable by Alt and its underlined letter. It
// tells the window what was chosen and shows the window's choices. The
// titles stand from the start; the menus behind them are made once the
// window is on the screen, which keeps them out of the start-up time.
class MainMenu : public QMenuBar {
  Q_OBJECT
public:
  explicit MainMenu(QWidget* form1);

  // Checks the item of these ends; none for ends the menu does not offer.
  void ShowEnds(const TankEnds& ends);
  // Checks the item of this form; none while the maker's chart is used.
  void ShowForm(TankForm form, bool makerChart);
  void ShowHighContrast(bool on);

signals:
  void DipChartRequested();
  void TankbuchRequested();
  void QuitRequested();
  void EndsChosen(const pegulon::TankEnds& ends);
  void FormChosen(pegulon::TankForm form);
  void MakerChartRequested();
  void CountRequested();
  void HighContrastChosen(bool on);
  void FormulaRequested();
  void PictureRequested();
  void AboutRequested();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void MakeMenus();
  QMenu* MenuOf(QAction* title, const QString& name);
  QAction* AddItem(QMenu& menu, const QString& name, const QString& text);

  QAction* fileTitle_ = nullptr;
  QAction* tankTitle_ = nullptr;
  QAction* viewTitle_ = nullptr;
  QAction* helpTitle_ = nullptr;
  QActionGroup* endsItems_ = nullptr; // none until the menus are made
  QActionGroup* formItems_ = nullptr;
  QAction* highContrastItem_ = nullptr;
  TankEnds ends_;
  TankForm form_ = TankForm::Lying;
  bool makerChart_ = false;
  bool highContrast_ = false;
};

} // namespace pegulon
