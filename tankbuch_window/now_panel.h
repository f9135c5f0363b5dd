// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/book_commands.h"

#include <QWidget>

#include <cstdint>

class QLabel;
class QProgressBar;

namespace pegulon {

// "Jetzt" at the top of the Tankbuch: what is in the tank today, as the
// model carries the last reading forward, with a small fill bar and the
// days left; below it what that rests on: the last reading, the use a day,
// the hot-water share fitted and the readings the forecast was made from.
// Above it, while it holds, the reminder to order that --erinnern sends.
class NowPanel : public QWidget {
  Q_OBJECT
public:
  explicit NowPanel(QWidget* parent);

  void Show(const LoadedLog& loaded, std::int64_t now);
  void Clear();

  QLabel* Headline() const { return headline_; }

private:
  QLabel* reminder_ = nullptr;
  QLabel* headline_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* basis_ = nullptr;
};

// "Jetzt etwa 4 512 l (64 %) · noch 95 Tage"; where no reading is, why.
QString NowHeadline(const LoadedLog& loaded, std::int64_t now);
// "Letzte Peilung 2. Januar 2027, 08:00: 4 600 l (66 %) · 21 l am Tag ·
// Warmwasser 15 % (aus den Peilungen 33 %) · Prognose aus 12 Peilungen der
// letzten 365 Tage"
QString NowBasis(const LoadedLog& loaded);

} // namespace pegulon
