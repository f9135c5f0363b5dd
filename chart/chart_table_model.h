// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart/chart_text.h"
#include "chart/dip_chart.h"

#include <QAbstractTableModel>

// The dip chart for a table view: the same three columns and cells as the
// text and the printed pages, right-aligned, each cell spoken with its unit.

namespace pegulon::chart {

class ChartTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit ChartTableModel(QObject* parent = nullptr);

  void SetChart(DipChart chart, ChartStyle style);
  const DipChart& Chart() const { return chart_; }
  const ChartStyle& Style() const { return style_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
  DipChart chart_;
  ChartStyle style_;
};

} // namespace pegulon::chart
