// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/seasons_table.h"

#include "tankbuch/heating_seasons.h"
#include "tankbuch/report_numbers.h"
#include "tankbuch/time_text.h"

#include <QHeaderView>

namespace pegulon {

namespace {

QTableWidgetItem* Cell(const std::string& text, bool number)
{
  auto* item = new QTableWidgetItem(QString::fromStdString(text));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setTextAlignment(number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
  return item;
}

std::string Day(std::int64_t time) { return LocalDateTimeText(time).substr(0, 10); }

} // namespace

SeasonsTable::SeasonsTable(QWidget* parent) : QTableWidget(0, Columns, parent)
{
  setObjectName(QStringLiteral("tbl_Heizperioden"));
  setAccessibleName(QStringLiteral("Heizperioden"));
  setHorizontalHeaderLabels({QStringLiteral("Heizperiode"), QStringLiteral("von"), QStringLiteral("bis"),
                             QStringLiteral("Verbrauch [l]"), QStringLiteral("Kosten [EUR]"),
                             QStringLiteral("Energie [kWh]"), QStringLiteral("witterungsbereinigt [l]")});
  horizontalHeaderItem(Adjusted)->setToolTip(QStringLiteral("Der Verbrauch eines ganzen Jahres mit mittlerem Wetter"));
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setTabKeyNavigation(false);
  // Every column as wide as its heading and cells, the last one too: a
  // narrow window scrolls the table sideways rather than cut a heading.
  horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  horizontalHeader()->setTextElideMode(Qt::ElideNone);
  // A few seasons: three rows tall, the rest by scrolling; on a small
  // screen one row, so that the window still fits.
  const int header = horizontalHeader()->sizeHint().height();
  setMinimumHeight(header + fontMetrics().height());
  setMaximumHeight(header + 3 * (fontMetrics().height() + 8) + 4);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

void SeasonsTable::Show(const LoadedLog& loaded) { Show(HeatingSeasons(loaded.log, loaded.derived)); }

void SeasonsTable::Show(const std::vector<HeatingSeason>& seasons)
{
  setRowCount(static_cast<int>(seasons.size()));
  for (int row = 0; row < rowCount(); ++row) {
    // The newest first: the winter one asks about.
    const HeatingSeason& season = seasons[seasons.size() - 1 - static_cast<std::size_t>(row)];
    setItem(row, Season, Cell(SeasonName(season.firstYear), false));
    setItem(row, From, Cell(Day(season.from), false));
    setItem(row, To, Cell(Day(season.to - 1), false)); // a season ends at midnight starting 1 July
    setItem(row, Litres, Cell(GroupedText(season.litres), true));
    setItem(row, Cost,
            Cell(season.cost ? (season.costEstimated ? "≈" : "") + GroupedText(*season.cost, 2) : "–", true));
    setItem(row, Energy, Cell(GroupedText(season.kwh), true));
    setItem(row, Adjusted, Cell(season.weatherAdjusted ? GroupedText(*season.weatherAdjusted) : "–", true));
  }
}

} // namespace pegulon
