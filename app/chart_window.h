// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calc/tank_shape.h"
#include "chart/chart_text.h"
#include "chart/maker_chart.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPagedPaintDevice;
class QPushButton;
class QTableView;

namespace pegulon {

class SaveNotice;

namespace chart {
class ChartTableModel;
}

// "Peiltabelle": the dip chart of the main window's tank in a table, one
// row per fill height in the chosen step, to print or save as PDF or CSV.
// A window of its own owned by the main window, so that it closes with it;
// Escape closes it too.
class ChartWindow : public QWidget {
  Q_OBJECT
public:
  explicit ChartWindow(QWidget* mainWindow);
  ~ChartWindow() override;

  // The chart of this tank in the chosen step; the German message why there
  // is none, and then the window keeps what it showed.
  std::optional<QString> ShowTank(const TankShape& tank);
  // The same measures with another form, other ends or another number of
  // tanks; closes with a message if there is no chart of them.
  void ChangeKind(TankForm form, const TankEnds& ends, int count);
  // The maker's chart of `count` linked tanks in the chosen step, between
  // its rows in straight lines; `file` names it.
  std::optional<QString> ShowMakerChart(const QString& file, const chart::MakerChart& chart, int count);
  bool ShowsMakerChart() const { return maker_.has_value(); }

  // The pages "Drucken…" sends, onto any printer; false if it cannot print.
  bool PrintTo(QPagedPaintDevice& pages) const;

protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  struct Maker {
    QString file;
    chart::MakerChart chart;
  };
  std::optional<QString> Fill(const TankShape& tank, const std::optional<Maker>& maker, double step);
  void StepChosen(int index);
  void Print();
  void SavePdf();
  void SaveCsv();
  QString SuggestedName(const QString& suffix) const;
  QString ChooseFile(const QString& caption, const QString& name, const QString& filter);
  void Save(const QString& what, const QString& path, const QByteArray& bytes);

  TankShape tank_;             // its count also that of the maker's chart
  std::optional<Maker> maker_; // in place of the tank's geometry
  chart::ChartHeading described_;
  int stepIndex_ = 0; // of the step the table shows
  chart::ChartTableModel* model_ = nullptr;
  QLabel* heading_ = nullptr;
  QComboBox* step_ = nullptr;
  QTableView* table_ = nullptr;
  SaveNotice* notice_ = nullptr;
};

} // namespace pegulon
