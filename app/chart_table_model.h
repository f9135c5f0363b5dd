// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart/chart_text.h"
#include "chart/dip_chart.h"

#include <QAbstractTableModel>

namespace pegulon {

// The dip chart's rows for a table view: height, litres and percent, each
// cell the text the chart library writes on paper. Cells are written when
// shown, so that a chart of thousands of rows opens at once.
class ChartTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  using QAbstractTableModel::QAbstractTableModel;

  void SetChart(chart::DipChart chart, chart::ChartStyle style);
  const chart::DipChart& Chart() const { return chart_; }
  const chart::ChartStyle& Style() const { return style_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
  chart::DipChart chart_;
  chart::ChartStyle style_;
};

} // namespace pegulon
