// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chart_table_model.h"

namespace pegulon::chart {

ChartTableModel::ChartTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ChartTableModel::SetChart(DipChart chart, ChartStyle style)
{
  beginResetModel();
  chart_ = std::move(chart);
  style_ = style;
  endResetModel();
}

int ChartTableModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : static_cast<int>(chart_.rows.size());
}

int ChartTableModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : static_cast<int>(ColumnHeadings.size());
}

QVariant ChartTableModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
    return {};
  const ChartRow& row = chart_.rows[static_cast<std::size_t>(index.row())];
  switch (role) {
  case Qt::DisplayRole:
    return QString::fromStdString(ChartCells(row, style_)[static_cast<std::size_t>(index.column())]);
  case Qt::TextAlignmentRole:
    return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
  case Qt::AccessibleTextRole: {
    const RowCells cells = ChartCells(row, style_);
    return QStringLiteral("%1 cm: %2 Liter, %3 %")
        .arg(QString::fromStdString(cells[0]), QString::fromStdString(cells[1]), QString::fromStdString(cells[2]));
  }
  default:
    return {};
  }
}

QVariant ChartTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
    return QAbstractTableModel::headerData(section, orientation, role);
  return QString::fromUtf8(ColumnHeadings[static_cast<std::size_t>(section)]);
}

} // namespace pegulon::chart
