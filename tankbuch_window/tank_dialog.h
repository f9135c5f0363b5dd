// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/tankbuch_entries.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace pegulon {

// "Tank": a tank of the Tankbuch made or changed, its name, form and
// measures, ends, count, reserve, how its content is used and how long a
// delivery takes. Measures are typed with a decimal comma; the tank is
// checked as the Tankbuch checks it before the dialog closes, and a wrong
// value is named with the dialog left open. A line names the tank as the
// main window does; a maker's chart (its rows copied in) takes the place of
// the form and measures, and can be chosen or left here.
class TankDialog : public QDialog {
  Q_OBJECT
public:
  // Asked for the CSV file of a maker's chart; empty: called off.
  using ChartChooser = std::function<QString()>;

  // A new tank (its name typed here, one of taken refused) or the tank of
  // that name changed (its name fixed).
  TankDialog(QWidget* parent, const TankInput& shown, bool isNew, std::vector<std::string> taken,
             ChartChooser chooseChart);

  // What was accepted.
  const TankInput& Input() const { return input_; }

  void accept() override;

private:
  std::optional<TankInput> Read(QString& problem) const;
  void FormChosen();
  void ChooseChart();
  void ShowLine();

  TankInput input_;
  bool isNew_ = true;
  std::vector<std::string> taken_;
  ChartChooser chooseChart_;
  std::optional<StoredChart> chart_;
  QLabel* line_ = nullptr;
  QPushButton* withChart_ = nullptr;
  QPushButton* withoutChart_ = nullptr;
  QLineEdit* name_ = nullptr;
  QComboBox* form_ = nullptr;
  QLineEdit* diameter_ = nullptr;
  QLineEdit* length_ = nullptr;
  QComboBox* ends_ = nullptr;
  QSpinBox* count_ = nullptr;
  QLineEdit* reserve_ = nullptr;
  QComboBox* use_ = nullptr;
  QSpinBox* hotWater_ = nullptr;
  QSpinBox* leadTime_ = nullptr;
};

} // namespace pegulon
