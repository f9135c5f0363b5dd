// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QComboBox;

namespace pegulon {

class ContentPlot;

// The choice of what stretch of time the plot shows: the last year, this
// heating season, or everything with the forecast, remembered under the
// window's key. It sits beside the tabs, where it costs the plot no height.
class SpanChoice : public QWidget {
  Q_OBJECT
public:
  SpanChoice(ContentPlot* plot, const QString& windowKey, QWidget* parent);

private:
  QComboBox* span_ = nullptr;
};

} // namespace pegulon
