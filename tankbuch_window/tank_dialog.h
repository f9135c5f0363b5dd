// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/tankbuch_entries.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace pegulon {

// "Tank": a tank of the Tankbuch made or changed, its name, form and
// measures, ends, count, reserve, how its content is used and how long a
// delivery takes. Measures are typed with a decimal comma; the tank is
// checked as the Tankbuch checks it before the dialog closes, and a wrong
// value is named with the dialog left open. A tank's maker's chart is kept
// as it is.
class TankDialog : public QDialog {
  Q_OBJECT
public:
  // A new tank (its name typed here, one of taken refused) or the tank of
  // that name changed (its name fixed). The measures are shown as given.
  TankDialog(QWidget* parent, const TankInput& shown, const QString& diameter, const QString& length, bool isNew,
             std::vector<std::string> taken);

  // What was accepted.
  const TankInput& Input() const { return input_; }

  void accept() override;

private:
  std::optional<TankInput> Read(QString& problem) const;
  void FormChosen();

  TankInput input_;
  bool isNew_ = true;
  std::vector<std::string> taken_;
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
