// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/book_commands.h"
#include "tankbuch/heating_seasons.h"

#include <QTableWidget>

namespace pegulon {

// The heating seasons of the log, one row each, so that two winters
// compare: litres, cost, kWh and the weather-adjusted use.
class SeasonsTable : public QTableWidget {
  Q_OBJECT
public:
  enum Column { Season, From, To, Litres, Cost, Energy, Adjusted, Columns };

  explicit SeasonsTable(QWidget* parent);
  void Show(const LoadedLog& loaded);
  void Show(const std::vector<HeatingSeason>& seasons);
};

} // namespace pegulon
