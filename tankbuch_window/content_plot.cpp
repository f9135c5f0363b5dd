// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/content_plot.h"

#include "tankbuch/plot_points.h"

#include "tankbuch/time_text.h"

#include <QCategoryAxis>
#include <QChart>
#include <QDateTime>
#include <QLegendMarker>
#include <QLineSeries>

#include <algorithm>
#include <array>

namespace pegulon {

namespace {

constexpr std::size_t MarkedPoints = 60;

double Msecs(std::int64_t timeUtc) { return static_cast<double>(timeUtc) * 1000.0; }

QLineSeries* MakeSeries(const QString& name, QChart& chart)
{
  auto* series = new QLineSeries(&chart);
  series->setName(name);
  chart.addSeries(series);
  return series;
}

} // namespace

ContentPlot::ContentPlot(QWidget* parent) : QChartView(parent)
{
  setObjectName(QStringLiteral("chv_Verlauf"));
  setAccessibleName(QStringLiteral("Verlauf des Inhalts"));
  setAccessibleDescription(QStringLiteral("Inhalt über der Zeit mit Lieferungen, Reserve, Prognose und Bestelldatum; "
                                          "dieselben Werte stehen in der Tabelle und im Satz darüber"));
  setRenderHint(QPainter::Antialiasing);
  setFocusPolicy(Qt::NoFocus);
  setMinimumHeight(140); // with the seasons below it, the window fits a 1280 × 1024 screen at scale 2

  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->setMargins(QMargins(4, 4, 4, 4));
  chart->setBackgroundRoundness(0);
  setChart(chart);

  // Drawn in this order: the curve over the forecast line that runs along it.
  forecast_ = MakeSeries(QStringLiteral("Prognose"), *chart);
  order_ = MakeSeries(QStringLiteral("Bestellen bis"), *chart);
  reserve_ = MakeSeries(QStringLiteral("Reserve"), *chart);
  curve_ = MakeSeries(QStringLiteral("Inhalt"), *chart);
  // Marks where people count time and litres, not at equal fifths.
  timeAxis_ = new QCategoryAxis(chart);
  litresAxis_ = new QCategoryAxis(chart);
  for (QCategoryAxis* axis : {timeAxis_, litresAxis_})
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  chart->addAxis(timeAxis_, Qt::AlignBottom);
  chart->addAxis(litresAxis_, Qt::AlignLeft);
  for (QLineSeries* series : {forecast_, order_, reserve_, curve_}) {
    series->attachAxis(timeAxis_);
    series->attachAxis(litresAxis_);
  }
  gridPen_ = litresAxis_->gridLinePen();
  axisPen_ = litresAxis_->linePen();
  // Each series with a shape of its own in the legend, not only a colour.
  const std::array<std::pair<QLineSeries*, QLegend::MarkerShape>, 4> shapes{{
      {curve_, QLegend::MarkerShapeCircle},
      {forecast_, QLegend::MarkerShapeTriangle},
      {order_, QLegend::MarkerShapeRotatedRectangle},
      {reserve_, QLegend::MarkerShapeRectangle},
  }};
  for (const auto& [series, shape] : shapes)
    for (QLegendMarker* marker : chart->legend()->markers(series))
      marker->setShape(shape);
  StylePens();
}

// The view's scene does not always delete the chart with itself (seen under
// LeakSanitizer after the series were refilled): taken out and deleted here.
ContentPlot::~ContentPlot()
{
  if (QChart* owned = chart()) {
    scene()->removeItem(owned);
    delete owned;
  }
}

void ContentPlot::StylePens()
{
  const qreal width = highContrast_ ? 4.0 : 2.0;
  curve_->setPen(QPen(CurveColour, width));
  // In high contrast the reserve is dashes and dots, apart from the curve by more than its red.
  QPen reserve(ReserveColour, width);
  if (highContrast_)
    reserve.setStyle(Qt::DashDotLine);
  reserve_->setPen(reserve);
  // Orange on white is too faint for high contrast: black dashes there.
  QPen dashed(highContrast_ ? QColor(Qt::black) : ForecastColour, width);
  dashed.setStyle(Qt::DashLine);
  forecast_->setPen(dashed);
  QPen dotted(highContrast_ ? QColor(Qt::black) : OrderColour, width);
  dotted.setStyle(Qt::DotLine);
  order_->setPen(dotted);
}

void ContentPlot::SetHighContrast(bool on)
{
  highContrast_ = on;
  StylePens();
  const QColor text = on ? Qt::black : QColor(0x30, 0x30, 0x30);
  // The axes solid black, two pixels wide so that a line between pixels
  // stays black; the grid light, so that it never looks like data.
  const QPen solid(Qt::black, 2.0);
  const QPen light(QColor(0xb0, 0xb0, 0xb0), 1.0);
  for (QCategoryAxis* axis : {timeAxis_, litresAxis_}) {
    axis->setLabelsColor(text);
    axis->setGridLinePen(on ? light : gridPen_);
    axis->setLinePen(on ? solid : axisPen_);
  }
  chart()->legend()->setLabelColor(text);
}

void ContentPlot::SetSpan(PlotSpan span)
{
  span_ = span;
  Draw();
}

void ContentPlot::Show(const LoadedLog& loaded)
{
  // Every content, thinned only as the plot draws it.
  std::vector<PlotPoint> contents;
  for (std::size_t i = 0; i < loaded.derived.readings.size(); ++i)
    if (const std::optional<double> litres = loaded.derived.readings[i].litres)
      contents.push_back({.timeUtc = loaded.log.readings[i].reading.timeUtc, .litres = *litres});
  Show(loaded.derived, std::move(contents), loaded.log.deliveries);
}

void ContentPlot::Show(const DerivedLog& summary, std::vector<PlotPoint> contents,
                       std::vector<DeliveryEntry> deliveries)
{
  summary_ = summary;
  summary_.readings.clear();
  contents_ = std::move(contents);
  deliveries_ = std::move(deliveries);
  Draw();
}

void ContentPlot::resizeEvent(QResizeEvent* event)
{
  QChartView::resizeEvent(event);
  // The points were thinned for the old width; a wider plot shows more.
  if (width() > drawnForWidth_ * 5 / 4 || width() < drawnForWidth_ * 3 / 4 || height() != drawnForHeight_)
    Draw();
}

void ContentPlot::Draw()
{
  drawnForWidth_ = std::max(width(), 100);
  drawnForHeight_ = height();
  // Two points (a low and a high) per pixel column are all a curve can show.
  const std::vector<PlotPoint> points =
      PlotPoints(contents_, deliveries_, summary_, static_cast<std::size_t>(drawnForWidth_));
  QList<QPointF> curve;
  curve.reserve(static_cast<qsizetype>(points.size()));
  for (const PlotPoint& point : points)
    curve.append(QPointF(Msecs(point.timeUtc), point.litres));
  curve_->replace(curve);
  // A few readings are marked one by one; thousands would be a smear.
  curve_->setPointsVisible(points.size() <= MarkedPoints);

  // The model's curve: a day's use changes with the month, so a few pixels a step.
  const std::vector<PlotPoint> model =
      ForecastCurve(summary_, static_cast<std::size_t>(std::max(drawnForWidth_ / 4, 20)));
  const bool line = !model.empty();
  std::int64_t first = points.empty() ? 0 : points.front().timeUtc;
  std::int64_t last = points.empty() ? 0 : points.back().timeUtc;
  QList<QPointF> forecastLine;
  for (const PlotPoint& point : model)
    forecastLine.append(QPointF(Msecs(point.timeUtc), point.litres));
  if (line) {
    last = std::max(last, model.back().timeUtc);
    first = points.empty() ? model.front().timeUtc : first;
  }
  forecast_->replace(forecastLine);
  if (points.empty() && !line) // nothing to show yet: around today
    first = last = QDateTime::currentSecsSinceEpoch();
  if (last <= first) { // one reading or none: a day either side
    first -= SecondsPerDay;
    last += SecondsPerDay;
  }
  const TimeRange shown = SpanRange(span_, TimeRange{.first = first, .last = last}, NowUtc());
  const double reserve = summary_.reserveLitres;
  reserve_->replace(
      {QPointF(Msecs(std::min(first, shown.first)), reserve), QPointF(Msecs(std::max(last, shown.last)), reserve)});

  double top = summary_.fullLitres.value_or(0.0);
  for (const PlotPoint& point : points)
    top = std::max(top, point.litres);
  MarkAxes(shown, top);
  // The order date as an upright line over the whole height, where there is one ahead.
  const Forecast& forecast = summary_.forecast;
  const bool order = line && !forecast.orderNow && forecast.orderLitres >= OrderRoundingLitres;
  const double height = litresAxis_->max();
  order_->replace(
      order ? QList<QPointF>{QPointF(Msecs(forecast.orderTime), 0.0), QPointF(Msecs(forecast.orderTime), height)}
            : QList<QPointF>{});
}

void ContentPlot::MarkAxes(TimeRange range, double top)
{
  // As many marks as there is room for: Qt Charts would cut every label to
  // "…" rather than leave one out.
  const int lineHeight = fontMetrics().height();
  const int labelWidth = fontMetrics().horizontalAdvance(QStringLiteral("Mär 2027")) * 2;
  for (QCategoryAxis* axis : {timeAxis_, litresAxis_})
    for (const QString& label : axis->categoriesLabels())
      axis->remove(label);

  const std::vector<AxisMark> times = TimeMarks(range, std::max(width() / labelWidth, 2));
  timeAxis_->setRange(Msecs(range.first), Msecs(range.last));
  timeAxis_->setStartValue(Msecs(range.first));
  for (const AxisMark& mark : times)
    if (mark.value > range.first) // a mark at the start has no category before it
      timeAxis_->append(mark.label, Msecs(static_cast<std::int64_t>(mark.value)));

  const std::vector<AxisMark> litres = LitreMarks(top, std::clamp(height() / (3 * lineHeight), 2, 5));
  litresAxis_->setRange(0.0, litres.back().value);
  // A category ends at each mark, the first just at 0 so that "0 l" is written too.
  litresAxis_->setStartValue(-litres.back().value * 1e-9);
  for (const AxisMark& mark : litres)
    litresAxis_->append(mark.label, mark.value);
}

QPointF ContentPlot::PixelOf(std::int64_t timeUtc, double litres) const
{
  const QPointF scene = chart()->mapToPosition(QPointF(Msecs(timeUtc), litres), curve_);
  return mapFromScene(chart()->mapToScene(scene));
}

} // namespace pegulon
