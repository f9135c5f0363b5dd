// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QPushButton;

namespace pegulon {

// The Tankbuch's tanks to choose from, and "Tank…" with what can be done
// to them: a new one, the chosen one changed or deleted.
class TankPicker : public QWidget {
  Q_OBJECT
public:
  explicit TankPicker(QWidget* parent);

  // The names in the store's order, the one shown chosen; quietly, without
  // TankChosen.
  void SetTanks(const std::vector<std::string>& names, const std::string& shown);

signals:
  void TankChosen(const std::string& name);
  void NewRequested();
  void ChangeRequested();
  void DeleteRequested();
  void CalibrateRequested();

private:
  QComboBox* tanks_ = nullptr;
  QPushButton* menuButton_ = nullptr;
  QAction* change_ = nullptr;
  QAction* delete_ = nullptr;
};

} // namespace pegulon
