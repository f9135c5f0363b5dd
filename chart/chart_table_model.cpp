// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chart_table_model.h"

namespace pegulon::chart {

namespace {

// What a screen reader says after each cell's text, rather than the sign.
constexpr const char* SpokenUnits[] = {" Zentimeter", " Liter", " Prozent"};

} // namespace

// The chart and its style are held by value, so the model stays valid whatever becomes of the
// objects they came from.
ChartTableModel::ChartTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// Replaces chart and style together between the two reset calls, since the number of rows may
// change: views then drop their old indexes and ask for everything anew.
void ChartTableModel::SetChart(DipChart chart, ChartStyle style)
{
  beginResetModel();
  chart_ = std::move(chart);
  style_ = style;
  endResetModel();
}

int ChartTableModel::rowCount(const QModelIndex& parent) const
{
  // A valid parent is a cell, and the cells of a table have no children; only the invisible root
  // has rows.
  return parent.isValid() ? 0 : static_cast<int>(chart_.rows.size());
}

int ChartTableModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : static_cast<int>(ColumnHeadings.size());
}

QVariant ChartTableModel::data(const QModelIndex& index, int role) const
{
  // An index that lies beyond the present chart gets an empty value instead of reading past the
  // rows.
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
    return {};
  switch (role) {
  case Qt::DisplayRole:
  case Qt::AccessibleTextRole: {
    // Cells are written when shown, so that a chart of thousands of rows
    // opens at once.
    const RowCells cells = ChartCells(chart_.rows[static_cast<std::size_t>(index.row())], style_);
    QString text = QString::fromStdString(cells[static_cast<std::size_t>(index.column())]);
    // The second column's "12,5" becomes "12,5 Liter" for a screen reader.
    if (role == Qt::AccessibleTextRole)
      text += QString::fromUtf8(SpokenUnits[index.column()]);
    return text;
  }
  case Qt::TextAlignmentRole:
    return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
  default:
    return {};
  }
}

QVariant ChartTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  // The base class answers for the row headers, which it numbers from 1.
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
    return QAbstractTableModel::headerData(section, orientation, role);
  if (role == Qt::DisplayRole)
    return QString::fromUtf8(ColumnHeadings[static_cast<std::size_t>(section)]);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
  return {};
}

} // namespace pegulon::chart
