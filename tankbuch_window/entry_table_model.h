// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/book_commands.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

namespace pegulon {

// Which entry a row shows: a reading or a delivery and its id in the store.
struct EntryKey {
  bool delivery = false;
  std::int64_t id = 0;
  friend bool operator==(const EntryKey&, const EntryKey&) = default;
  friend auto operator<=>(const EntryKey&, const EntryKey&) = default;
};

// The Tankbuch's readings and deliveries in one table in time order, with
// what follows from each reading. Edits are handed to the window, which
// stores them; the table changes only once the store has them.
class EntryTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Column { Time, Kind, Height, Litres, Percent, Consumption, Price, Note, ColumnCount };

  // The text typed into a cell of a row; false when it was not stored.
  using Editor = std::function<bool(const EntryKey& entry, int column, const QString& text)>;

  explicit EntryTableModel(QObject* parent);

  void SetLog(const LoadedLog& loaded);
  void SetEditor(Editor editor) { editor_ = std::move(editor); }

  EntryKey KeyAt(int row) const { return rows_.at(static_cast<std::size_t>(row)).key; }
  int RowOf(const EntryKey& key) const; // -1 when gone

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
  struct Row {
    EntryKey key;
    std::size_t index = 0; // into the log's readings or deliveries
  };
  QString Text(const Row& row, int column, bool forEditing) const;

  LoadedLog loaded_;
  std::vector<Row> rows_;
  Editor editor_;
};

} // namespace pegulon
