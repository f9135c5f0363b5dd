// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/tank_picker.h"

#include "tankbuch_window/form_controls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QSignalBlocker>

namespace pegulon {

// Shows the tank names in a combo box beside a menu button and passes the user's choices on as
// signals, changing no tank itself. The owner answers them and hands the resulting names back
// through SetTanks. The constructor ends with an empty SetTanks, which needs the box and the menu
// actions to exist already.
TankPicker::TankPicker(QWidget* parent) : QWidget(parent)
{
  tanks_ = new QComboBox(this);
  tanks_->setObjectName(QStringLiteral("cmb_Tank"));
  tanks_->setAccessibleName(QStringLiteral("Tank"));
  tanks_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  tanks_->setMinimumContentsLength(8);
  menuButton_ = MakeButton(QStringLiteral("cmd_Tank"), QStringLiteral("T&ank…"), this);
  auto* menu = new QMenu(menuButton_);
  menu->setObjectName(QStringLiteral("TankMenu"));
  QAction* made = menu->addAction(QStringLiteral("&Neuer Tank…"));
  made->setObjectName(QStringLiteral("NeuerTank"));
  change_ = menu->addAction(QStringLiteral("Tank ände&rn…"));
  change_->setObjectName(QStringLiteral("TankAendern"));
  delete_ = menu->addAction(QStringLiteral("Tank &löschen…"));
  delete_->setObjectName(QStringLiteral("TankLoeschen"));
  QAction* calibrate = menu->addAction(QStringLiteral("Aus Lieferungen &kalibrieren…"));
  calibrate->setObjectName(QStringLiteral("TankKalibrieren"));
  connect(calibrate, &QAction::triggered, this, &TankPicker::CalibrateRequested);
  menuButton_->setMenu(menu);
  connect(made, &QAction::triggered, this, &TankPicker::NewRequested);
  connect(change_, &QAction::triggered, this, &TankPicker::ChangeRequested);
  connect(delete_, &QAction::triggered, this, &TankPicker::DeleteRequested);
  // activated comes only when the user picks an item, also when it is the one already shown.
  connect(tanks_, &QComboBox::activated, this,
          [this](int index) { emit TankChosen(tanks_->itemText(index).toStdString()); });

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(Caption(QStringLiteral("Tan&k:"), tanks_, this));
  row->addWidget(tanks_);
  row->addWidget(menuButton_);
  SetTanks({}, {});
}

// Without a match for shown, the first name stays current, as Qt selects the first item added to
// an empty box.
void TankPicker::SetTanks(const std::vector<std::string>& names, const std::string& shown)
{
  // Clearing and filling move the current index; blocked until the method returns, the box tells
  // nobody.
  const QSignalBlocker quiet(tanks_);
  tanks_->clear();
  for (const std::string& name : names) {
    tanks_->addItem(QString::fromStdString(name));
    if (name == shown)
      tanks_->setCurrentIndex(tanks_->count() - 1);
  }
  // With no tanks there is nothing to choose, change or delete, while a new tank can still be
  // made.
  tanks_->setEnabled(!names.empty());
  change_->setEnabled(!names.empty());
  delete_->setEnabled(!names.empty());
}

} // namespace pegulon
