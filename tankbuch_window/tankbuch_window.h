// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calc/tank_shape.h"
#include "tankbuch/book_commands.h"
#include "tankbuch_window/entry_commands.h"
#include "tankbuch_window/tankbuch_view.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QTimer;
class QUndoStack;

namespace pegulon {

class ContentPlot;
class EntryRow;
class NowPanel;
class TankDialog;
class TankPicker;
class SaveNotice;
class EntryTableModel;
class SeasonsTable;
class ShownLog;

// "Tankbuch": the readings and deliveries of the default tank as a table to
// edit, with undo; the content over time as a plot; the forecast as a
// sentence. A cron job may add readings to the same file at any time: the
// window reads the file again when it changes or the window is activated.
// A window of its own owned by the main window; Escape closes it.
class TankbuchWindow : public TankbuchView {
  Q_OBJECT
public:
  // Asked for a file to read (save false) or write, a name suggested for
  // the latter; empty: called off.
  using FileChooser = std::function<QString(const QString& caption, const QString& suggested, bool save)>;

  TankbuchWindow(QWidget* mainWindow, TankSource fieldsTank);
  ~TankbuchWindow() override;

  std::optional<QString> Open(const std::string& path) override;

  void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
  void SetHighContrast(bool on) override;

  // Reads the store again if another process changed it.
  void RefreshIfChanged();
  void Reload();

protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void ShowOlderRows();
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void CreateControls();
  std::optional<QString> ShowOpened(OpenOutcome opened);
  void CheckWholeFile();
  void FitColumns();
  void ShowNewest();
  void ShowWalked();
  void ShowNoTank();
  void ShowTank(const std::string& name);
  void UseTank(const TankRecord* tank); // nothing: no tank
  bool StillShown(std::optional<std::int64_t> askedOf = std::nullopt);
  std::vector<std::string> TankNames();
  void NewTank();
  void ChangeTank();
  void SaveTankFrom(TankDialog& dialog);
  void DeleteTank();
  void CalibrateFromDeliveries();
  std::optional<std::int64_t> EntryTime();
  void AddReading();
  void AddDelivery();
  bool GoOnDespite(const QString& question);
  void Push(EntryCommand::Action action, const EntryKey& key, Entry before, Entry after);
  bool Edit(const EntryKey& key, int column, const QString& text);
  void DeleteSelected();
  void ExportCsv();
  void ImportCsv();
  QString ChooseFile(const QString& caption, bool save);
  std::function<QString()> ChartChooser();
  QString FileStamp() const;
  void Tell(const QString& text);

  TankSource fieldsTank_;
  FileChooser chooseFile_;
  std::string path_;               // the Tankbuch's file, made only once a tank is saved
  std::unique_ptr<Tankbuch> book_; // nothing while there is no file
  std::unique_ptr<EntryChanges> changes_;
  std::string tankName_;
  std::int64_t tankId_ = 0;           // of the tank shown, where changes_ is set
  std::int64_t loadedTankId_ = 0;     // whose entries the table holds
  std::optional<EntryKey> madeEntry_; // added here, to keep in view once the table has it
  LoadedLog loaded_;                  // the tank, its newest readings and the summary (ShownLog)
  ShownLog* shown_ = nullptr;
  QString stamp_;             // the file's size and time when last read
  bool checkPending_ = false; // every page of the file is looked at once the window is drawn
  bool olderPending_ = false; // the table's older rows come once the window is drawn
  bool drawn_ = false;

  TankPicker* picker_ = nullptr;
  QHBoxLayout* tankRow_ = nullptr;
  NowPanel* now_ = nullptr;
  QLabel* heading_ = nullptr;
  QLabel* forecast_ = nullptr;
  QLabel* consumption_ = nullptr;
  EntryTableModel* model_ = nullptr;
  QTableView* table_ = nullptr;
  ContentPlot* plot_ = nullptr;
  SeasonsTable* seasons_ = nullptr;
  QSplitter* parts_ = nullptr;
  QTabWidget* views_ = nullptr;
  EntryRow* entry_ = nullptr;
  QLineEdit* litres_ = nullptr;
  QLineEdit* price_ = nullptr;
  SaveNotice* notice_ = nullptr;
  QUndoStack* undo_ = nullptr;
  QLabel* deliveryCheck_ = nullptr; // how well the delivery matched that the last reading completed
  QTimer* watch_ = nullptr;
};

} // namespace pegulon
