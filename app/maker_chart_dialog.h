// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/tank_choice.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace pegulon {

// "Peiltabelle des Herstellers": a CSV of heights and litres is chosen, its
// rows are shown for checking, and only then used; a file that is no chart
// is refused with the reason, naming the line. With a chart in use, it can
// be left for the geometry again.
class MakerChartDialog : public QDialog {
  Q_OBJECT
public:
  MakerChartDialog(QWidget* mainWindow, const std::optional<MakerChartChoice>& inUse);

  // Which file "Datei wählen…" takes; a file dialog unless a test sets it.
  // An empty path is no choice.
  void SetFileChooser(std::function<QString()> chooser) { chooser_ = std::move(chooser); }
  // Reads the file and shows its rows, or why it is no chart.
  void Load(const QString& path);

  // What was chosen on "Verwenden"; nothing on "Keine Herstellertabelle".
  const std::optional<MakerChartChoice>& Chosen() const { return chart_; }

private:
  void Show(const std::optional<MakerChartChoice>& chart);

  std::function<QString()> chooser_;
  std::optional<MakerChartChoice> chart_;
  QLabel* file_ = nullptr;
  QLabel* problem_ = nullptr;
  QTableWidget* rows_ = nullptr;
  QPushButton* use_ = nullptr;
};

} // namespace pegulon
