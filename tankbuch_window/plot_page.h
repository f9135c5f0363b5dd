// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QComboBox;

namespace pegulon {

class ContentPlot;

// The plot with the choice of what stretch of time it shows: the last
// year, this heating season, or everything with the forecast. The choice is
// remembered under the window's key.
class PlotPage : public QWidget {
  Q_OBJECT
public:
  PlotPage(ContentPlot* plot, const QString& windowKey, QWidget* parent);

private:
  QComboBox* span_ = nullptr;
};

} // namespace pegulon
