// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/entry_table_model.h"

#include "tankbuch_window/number_cells.h"

#include "calc/number_text.h"
#include "tankbuch/report_numbers.h"
#include "tankbuch/time_text.h"
#include "text/outside_text.h"

#include <algorithm>
#include <array>

namespace pegulon {

namespace {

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

QString Full(double value) { return QString::fromStdString(NumberToText(value)); }

} // namespace

EntryTableModel::EntryTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void EntryTableModel::SetLog(const LoadedLog& loaded)
{
  beginResetModel();
  loaded_ = loaded;
  rows_.clear();
  rows_.reserve(loaded_.log.readings.size() + loaded_.log.deliveries.size());
  for (std::size_t i = 0; i < loaded_.log.readings.size(); ++i)
    rows_.push_back({.key = {.delivery = false, .id = loaded_.log.readings[i].id}, .index = i});
  for (std::size_t i = 0; i < loaded_.log.deliveries.size(); ++i)
    rows_.push_back({.key = {.delivery = true, .id = loaded_.log.deliveries[i].id}, .index = i});
  // Both lists come in time order; a delivery at the time of a reading
  // follows it, as the consumption counts it.
  const auto time = [this](const Row& row) {
    return row.key.delivery ? loaded_.log.deliveries[row.index].delivery.timeUtc
                            : loaded_.log.readings[row.index].reading.timeUtc;
  };
  std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) { return time(a) < time(b); });
  endResetModel();
}

int EntryTableModel::RowOf(const EntryKey& key) const
{
  const auto found = std::find_if(rows_.begin(), rows_.end(), [&](const Row& row) { return row.key == key; });
  return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

int EntryTableModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int EntryTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString EntryTableModel::Text(const Row& row, int column, bool forEditing) const
{
  if (row.key.delivery) {
    const DeliveryInput& delivery = loaded_.log.deliveries[row.index].delivery;
    switch (column) {
    case Time:
      return QString::fromStdString(LocalDateTimeText(delivery.timeUtc));
    case Kind:
      return QStringLiteral("Lieferung");
    case Litres:
      return forEditing ? Full(delivery.litres) : Rounded(delivery.litres, 1);
    case Price:
      return delivery.pricePer100Litres
                 ? (forEditing ? Full(*delivery.pricePer100Litres) : Rounded(delivery.pricePer100Litres, 2))
                 : QString();
    case Note:
      return QString::fromStdString(EscapedText(delivery.note));
    default:
      return {};
    }
  }
  const ReadingInput& reading = loaded_.log.readings[row.index].reading;
  const DerivedReading& derived = loaded_.derived.readings[row.index];
  switch (column) {
  case Time:
    return QString::fromStdString(LocalDateTimeText(reading.timeUtc));
  case Kind:
    return reading.fromTop ? QStringLiteral("Peilung von oben") : QStringLiteral("Peilung");
  case Height:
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
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
  case Qt::DisplayRole:
    return Text(row, index.column(), false);
  case Qt::EditRole:
    return Text(row, index.column(), true);
  case Qt::TextAlignmentRole:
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
  const bool delivery = rows_[static_cast<std::size_t>(index.row())].key.delivery;
  const int column = index.column();
  const bool editable =
      column == Time || column == Note || (delivery ? column == Litres || column == Price : column == Height);
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | (editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool EntryTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable) || !editor_)
    return false;
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  if (value.toString() == Text(row, index.column(), true))
    return false; // nothing changed
  // The editor stores the entry and shows the log anew, this row included.
  return editor_(row.key, index.column(), value.toString());
}

} // namespace pegulon
