// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/entry_table_model.h"

#include "tankbuch_window/number_cells.h"

#include "calc/number_text.h"
#include "tankbuch/report_numbers.h"
#include "tankbuch/time_text.h"
#include "text/outside_text.h"

#include <array>

namespace pegulon {

namespace {

// Presents the rows of an EntryPages object as a Qt table and passes edits on to a callback. The
// model keeps just a row count of its own and asks the pages for a row's data when a view needs
// it. The caller reports changes through SetPages, RowsAbove and Grown, which adjust the count
// between Qt's begin and end calls. An edit goes from setData to the editor callback with the
// row's key, and the model itself writes nothing. The headings here stand in the order of the
// Column enum and must be changed along with it.
constexpr std::array<const char*, EntryTableModel::ColumnCount> Headings{
    "Zeit", "Eintrag", "Füllhöhe [cm]", "Liter", "Füllung [%]", "Verbrauch [l]", "Preis [EUR/100 l]", "Notiz"};
// What a screen reader says for the short headings.
constexpr std::array<const char*, EntryTableModel::ColumnCount> SpokenHeadings{"Zeit",
                                                                               "Eintrag",
                                                                               "Füllhöhe in Zentimetern",
                                                                               "Liter im Tank oder geliefert",
                                                                               "Füllung in Prozent",
                                                                               "Verbrauch in Litern",
                                                                               "Preis in Euro je 100 Liter",
                                                                               "Notiz"};

QString Rounded(const std::optional<double>& value, int decimals) { return NumberCell(value, decimals); }

// The value as the cell's editor gets it, not rounded to the column's decimals. A delivery of
// 1234.56 l is shown with one decimal, but editing must start from the value itself, or the
// rounded one could be stored.
QString Full(double value) { return QString::fromStdString(NumberToText(value)); }

} // namespace

EntryTableModel::EntryTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void EntryTableModel::SetPages(EntryPages* pages)
{
  // A reset makes the views drop their indexes and selection, as rows of another tank have nothing
  // in common with the old ones. A null pointer gives an empty table.
  beginResetModel();
  pages_ = pages;
  rows_ = pages ? pages->Rows() : 0;
  endResetModel();
}

void EntryTableModel::RowsAbove(int rows)
{
  if (rows <= 0)
    return;
  // Announcing the rows as inserted at 0 lets Qt move the views' persistent indexes down: with 50
  // new rows, the selected row 3 becomes row 53.
  beginInsertRows({}, 0, rows - 1);
  rows_ += rows;
  endInsertRows();
}

void EntryTableModel::Grown()
{
  const int rows = pages_ ? pages_->Rows() : 0;
  // Handles growth alone; when the pages hold no more rows than shown, nothing is announced, the
  // dataChanged below included.
  if (rows <= rows_)
    return;
  beginInsertRows({}, rows_, rows - 1);
  rows_ = rows;
  endInsertRows();
  // The rows before may be read anew: another program may have changed one.
  if (rows_ > 0)
    emit dataChanged(index(0, 0), index(rows_ - 1, ColumnCount - 1));
}

const EntryRowData* EntryTableModel::Row(int row) const
{
  // Checked against the announced count and not the pages' own, so a row the views have not been
  // told of is not handed out. Callers must expect null, also for a row in range that the pages
  // cannot read.
  return pages_ && row >= 0 && row < rows_ ? pages_->At(row) : nullptr;
}

EntryKey EntryTableModel::KeyAt(int row) const
{
  const EntryRowData* data = Row(row);
  return data ? data->key : EntryKey{.delivery = false, .id = 0};
}

std::optional<std::variant<ReadingInput, DeliveryInput>> EntryTableModel::EntryAt(int row) const
{
  const EntryRowData* data = Row(row);
  // Returns a copy, which stays valid whatever the pages do with their rows afterwards.
  return data ? std::optional(data->entry) : std::nullopt;
}

int EntryTableModel::RowOf(const EntryKey& key) const { return pages_ ? pages_->KeptRowOf(key) : -1; }

// A flat table: a valid parent is a cell, and cells have no children.
int EntryTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int EntryTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString EntryTableModel::Text(const EntryRowData& row, int column, bool forEditing) const
{
  // key.delivery decides which type the variant holds; std::get throws if the two ever disagree.
  if (row.key.delivery) {
    const DeliveryInput& delivery = std::get<DeliveryInput>(row.entry);
    switch (column) {
    case Time:
      return QString::fromStdString(LocalDateTimeText(delivery.timeUtc));
    case Kind:
      return QStringLiteral("Lieferung");
    case Litres:
      return forEditing ? Full(delivery.litres) : Rounded(delivery.litres, 1);
    case Price:
      // The price is optional, and a delivery without one shows an empty cell instead of 0.
      return delivery.pricePer100Litres
                 ? (forEditing ? Full(*delivery.pricePer100Litres) : Rounded(delivery.pricePer100Litres, 2))
                 : QString();
    case Note:
      return QString::fromStdString(EscapedText(delivery.note));
    // Height, fill level and consumption come from readings, so they stay empty for a delivery.
    default:
      return {};
    }
  }
  const ReadingInput& reading = std::get<ReadingInput>(row.entry);
  const DerivedReading& derived = row.derived;
  switch (column) {
  case Time:
    return QString::fromStdString(LocalDateTimeText(reading.timeUtc));
  case Kind:
    return reading.fromTop ? QStringLiteral("Peilung von oben") : QStringLiteral("Peilung");
  case Height:
    // The derived fill height is shown, also for a reading taken from the top, so the column can
    // be compared from row to row.
    return Full(derived.fillHeightCm);
  case Litres:
    return Rounded(derived.litres, 1);
  case Percent:
    return Rounded(derived.percent, 1);
  case Consumption:
    // A rise with nothing delivered has no consumption: the book asks instead.
    return derived.missingDelivery ? QStringLiteral("Lieferung fehlt?") : Rounded(derived.consumption, 1);
  case Note:
    return QString::fromStdString(EscapedText(reading.note));
  default:
    return {};
  }
}

QVariant EntryTableModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || index.row() >= rowCount())
    return {};
  switch (role) {
  case Qt::DisplayRole:
  case Qt::EditRole: {
    const EntryRowData* row = Row(index.row());
    // Editing and display share one path and differ just in rounding. An unreadable row gives an
    // empty QVariant, hence a blank cell.
    return row ? Text(*row, index.column(), role == Qt::EditRole) : QVariant();
  }
  case Qt::TextAlignmentRole:
    // The range relies on the enum order: Height to Price are the number columns and stand side by
    // side.
    return index.column() >= Height && index.column() <= Price ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                               : int(Qt::AlignLeft | Qt::AlignVCenter);
  default:
    return {};
  }
}

QVariant EntryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
    return QAbstractTableModel::headerData(section, orientation, role);
  if (role == Qt::DisplayRole)
    return QString::fromUtf8(Headings[static_cast<std::size_t>(section)]);
  if (role == Qt::AccessibleTextRole)
    return QString::fromUtf8(SpokenHeadings[static_cast<std::size_t>(section)]);
  return {};
}

Qt::ItemFlags EntryTableModel::flags(const QModelIndex& index) const
{
  if (!index.isValid())
    return Qt::NoItemFlags;
  const EntryRowData* row = Row(index.row());
  // A row that cannot be read stays enabled but can be neither selected nor edited.
  if (!row)
    return Qt::ItemIsEnabled;
  const bool delivery = row->key.delivery;
  const int column = index.column();
  // What follows from other values is not editable: litres can be typed for a delivery but are
  // computed for a reading, where the height is typed instead.
  const bool editable =
      column == Time || column == Note || (delivery ? column == Litres || column == Price : column == Height);
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | (editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool EntryTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable) || !editor_)
    return false;
  const EntryRowData* row = Row(index.row());
  // Compared with the same text the editor was opened with, so leaving a cell untouched stores
  // nothing.
  if (!row || value.toString() == Text(*row, index.column(), true))
    return false; // nothing changed
  // The editor stores the entry and shows the log anew, this row included.
  const EntryKey key = row->key;
  return editor_(key, index.column(), value.toString());
}

} // namespace pegulon
