// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/tank_choice.h"
#include "calc/tank_shape.h"
#include "info/tank_pictures.h"
#include "settings/input_settings.h"
#include "surface/window_state.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pegulon {

class ChartWindow;
class DigitKeyFilter;
class Form2;
class Form3;
class MainMenu;
class ResultAnnouncer;
class StepTimer;
class TankbuchView;
struct FieldsTank;
class TwipsLine;
class TwipsPicture;

// The main window: three inputs, the command that computes the content, the
// result, and the gauge that sweeps to the fill percentage, all in the
// layout at the bottom; above it the menu bar and the line that names the
// tank's ends. Its closing saves the inputs and ends the program.
class Form1 : public QWidget {
  Q_OBJECT
public:
  // Reads the stored inputs itself; or is given them, read before the
  // window was made.
  Form1();
  explicit Form1(const LoadedInputs& stored);
  ~Form1() override;

  void ResetAll();

  WindowState& State() { return state_; }

  // The first unload step on its own, for a session manager's request to
  // save before it logs out.
  SaveOutcome SaveInputTexts();

  // Closes the window at the end of the desktop session: an open message
  // is closed, nothing is asked, a failed save is told on standard error.
  void CloseForSessionEnd();

  // Handlers, public so the tests can drive them step by step.
  void cmd_start_Click();
  void Timer1_Timer();

  const TankEnds& Ends() const { return choice_.ends; }
  const TankChoice& Choice() const { return choice_; }
  // The ends, the form, the number of tanks and the maker's chart chosen in
  // the menu "Tank": a result of another tank is cleared. Choosing ends or
  // a form leaves the maker's chart for the geometry.
  void SetEnds(const TankEnds& ends);
  void SetForm(TankForm form);
  void SetCount(int count);
  void SetMakerChart(const std::optional<MakerChartChoice>& chart);
  // "Peiltabelle des Herstellers…" and "Anzahl der Tanks…": their dialogs.
  void ChooseMakerChart();
  void ChooseCount();
  bool HighContrast() const { return highContrast_; }
  void SetHighContrast(bool on);
  // "Peiltabelle…": the chart of the tank in the fields, or the message why
  // there is none.
  void OpenDipChart();
  // "Tankbuch…": the log of the default tank, started from the fields' tank
  // when the store holds none.
  void OpenTankbuch();

protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void CreateMenu();
  void CreateSurface();
  void CreateControls();
  void ShowEnds();
  void ShowSketch();
  void ChangeChoice(const TankChoice& choice);
  // The tank of the fields and the choice, where the fields give one.
  std::optional<TankShape> FieldsShape() const;
  FieldsTank ComputedTank() const;
  void ForgetResult();
  void ShowAbout();
  void Load(const LoadedInputs& stored);
  bool Unload();
  void clip_Click();
  void cmd_formel_Click();
  void cmd_Bild_Click();

  WindowState state_;
  TankChoice choice_;
  bool highContrast_ = false;

  MainMenu* menu_ = nullptr;
  QLabel* lbl_Boden = nullptr;
  QWidget* layout_ = nullptr; // holds the controls at their twips positions

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* lbl_MEM = nullptr;
  QLineEdit* h = nullptr;
  QLineEdit* D = nullptr;
  QLineEdit* L = nullptr;
  QLineEdit* txt_Liter = nullptr;
  QPushButton* cmd_start = nullptr;
  QPushButton* cmd_Bild = nullptr;
  QPushButton* cmd_formel = nullptr;
  TwipsLine* Line1 = nullptr;
  TwipsLine* Line2 = nullptr;
  TwipsLine* SecZ = nullptr;
  TwipsPicture* clip = nullptr;
  TwipsPicture* Image1 = nullptr;
  QString sketch_ = QStringLiteral("sketch.gif"); // the picture Image1 shows
  TwipsPicture* Image2 = nullptr;
  TwipsPicture* ImgMitte = nullptr;
  TwipsPicture* img_exit = nullptr;
  StepTimer* Timer1 = nullptr;
  DigitKeyFilter* keyFilter_ = nullptr;
  std::unique_ptr<ResultAnnouncer> announcer_;

  bool sessionEnding_ = false;
  bool painted_ = false;

  // Created when opened, gone when closed.
  QPointer<Form2> formula_;
  QPointer<Form3> model_;
  QPointer<ChartWindow> chart_;
  QPointer<TankbuchView> tankbuch_;
};

} // namespace pegulon
