// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/book_commands.h"
#include "tankbuch/plot_points.h"
#include "tankbuch_window/plot_axes.h"

#include <QChartView>
#include <QColor>

class QCategoryAxis;
class QLineSeries;

namespace pegulon {

// The content over time: a curve through the readings (thinned to what the
// plot's width can show) with each delivery as a step, the reserve as a
// horizontal line, the forecast as the model's dashed curve from the newest
// content to the reserve, and the order date as a dotted upright line.
// Its text equivalent is the table and the forecast sentence beside it.
// The series differ in line style and legend shape as well as in colour.
class ContentPlot : public QChartView {
  Q_OBJECT
public:
  static inline const QColor CurveColour{0x1f, 0x5f, 0xbf};
  static inline const QColor ReserveColour{0xc0, 0x00, 0x00};
  static inline const QColor ForecastColour{0xe0, 0x80, 0x00};
  static inline const QColor OrderColour{0x2e, 0x7d, 0x32};

  explicit ContentPlot(QWidget* parent);
  ~ContentPlot() override;

  void Show(const LoadedLog& loaded);
  // The known contents (thinned at most to PlotPoints' stretches), the
  // deliveries for their steps, and the reserve, model and forecast.
  void Show(const DerivedLog& summary, std::vector<PlotPoint> contents, std::vector<DeliveryEntry> deliveries);
  void SetHighContrast(bool on);
  void SetSpan(PlotSpan span);
  PlotSpan Span() const { return span_; }

  // Plot coordinates of a time and content, in the view's pixels.
  QPointF PixelOf(std::int64_t timeUtc, double litres) const;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void Draw();
  void StylePens();
  // The axes' marks for the range shown and the plot's size.
  void MarkAxes(TimeRange range, double top);

  DerivedLog summary_; // without its readings
  std::vector<PlotPoint> contents_;
  std::vector<DeliveryEntry> deliveries_;
  bool highContrast_ = false;
  PlotSpan span_ = PlotSpan::Everything;
  int drawnForWidth_ = 0;
  int drawnForHeight_ = 0;
  QLineSeries* curve_ = nullptr;
  QLineSeries* reserve_ = nullptr;
  QLineSeries* forecast_ = nullptr;
  QLineSeries* order_ = nullptr;
  QCategoryAxis* timeAxis_ = nullptr;
  QCategoryAxis* litresAxis_ = nullptr;
  QPen gridPen_; // the theme's, faint
  QPen axisPen_;
};

} // namespace pegulon
