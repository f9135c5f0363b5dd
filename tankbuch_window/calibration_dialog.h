// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/calibration.h"

#include <QDialog>
#include <QUndoCommand>

#include <functional>

class QTableWidget;

namespace pegulon {

class Tankbuch;

// "Aus Lieferungen kalibrieren": each delivery against its readings, the
// deviation and what it means, a small plot of the chart before and after
// the fit, and Übernehmen where a fit is offered (the dialog then ends
// accepted; the window stores it).
class CalibrationDialog : public QDialog {
  Q_OBJECT
public:
  CalibrationDialog(QWidget* parent, const TankLog& log, const Calibration& calibration);

private:
  QTableWidget* table_ = nullptr;
};

// A calibration stored, as Ctrl+Z takes it back and Ctrl+Y stores it again;
// pushed after it was stored the first time.
class CalibrationCommand : public QUndoCommand {
public:
  using Reporter = std::function<void(const QString& error)>;
  CalibrationCommand(Tankbuch& book, TankRecord before, const Calibration& calibration, Reporter report);

  void undo() override;
  void redo() override;

private:
  Tankbuch& book_;
  TankRecord before_;
  TankShape shape_;
  std::optional<StoredChart> chart_;
  Reporter report_;
  bool stored_ = true; // the first redo, at the push, finds it stored
};

} // namespace pegulon
