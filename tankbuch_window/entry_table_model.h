// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch_window/entry_pages.h"

#include <QAbstractTableModel>

#include <functional>
#include <optional>
#include <variant>

namespace pegulon {

// The Tankbuch's readings and deliveries in one table in time order, with
// what follows from each reading, read from the book as rows come into
// view (EntryPages). Edits are handed to the window, which stores them; the
// table changes only once the store has them.
class EntryTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Column { Time, Kind, Height, Litres, Percent, Consumption, Price, Note, ColumnCount };

  // The text typed into a cell of a row; false when it was not stored.
  using Editor = std::function<bool(const EntryKey& entry, int column, const QString& text)>;

  explicit EntryTableModel(QObject* parent);

  // The rows of a tank, or none; the pages stay the caller's.
  void SetPages(EntryPages* pages);
  // The pages now hold rows more before the first shown.
  void RowsAbove(int rows);
  // Rows added at the end of the same pages.
  void Grown();
  void SetEditor(Editor editor) { editor_ = std::move(editor); }

  EntryKey KeyAt(int row) const; // a key of no entry where the row cannot be read
  // The entry as stored; nothing where the row cannot be read.
  std::optional<std::variant<ReadingInput, DeliveryInput>> EntryAt(int row) const;
  int RowOf(const EntryKey& key) const; // among the rows read lately; -1 when not there

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
  QString Text(const EntryRowData& row, int column, bool forEditing) const;
  const EntryRowData* Row(int row) const;

  EntryPages* pages_ = nullptr;
  int rows_ = 0;
  Editor editor_;
};

} // namespace pegulon
