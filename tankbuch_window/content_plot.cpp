// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/content_plot.h"

#include "tankbuch/plot_points.h"

#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>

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
  timeAxis_ = new QDateTimeAxis(chart);
  timeAxis_->setFormat(QStringLiteral("dd.MM.yyyy"));
  timeAxis_->setTickCount(5);
  litresAxis_ = new QValueAxis(chart);
  litresAxis_->setLabelFormat(QStringLiteral("%.0f l"));
  chart->addAxis(timeAxis_, Qt::AlignBottom);
  chart->addAxis(litresAxis_, Qt::AlignLeft);
  for (QLineSeries* series : {forecast_, order_, reserve_, curve_}) {
    series->attachAxis(timeAxis_);
    series->attachAxis(litresAxis_);
  }
  gridPen_ = litresAxis_->gridLinePen();
  axisPen_ = litresAxis_->linePen();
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
  reserve_->setPen(QPen(ReserveColour, width));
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
  // The grid and the axes solid black, two pixels wide so that a line
  // between pixels stays black, instead of the theme's faint grey.
  const QPen solid(Qt::black, 2.0);
  for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(timeAxis_), static_cast<QAbstractAxis*>(litresAxis_)}) {
    axis->setLabelsColor(text);
    axis->setGridLinePen(on ? solid : gridPen_);
    axis->setLinePen(on ? solid : axisPen_);
  }
  chart()->legend()->setLabelColor(text);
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
  const double reserve = summary_.reserveLitres;
  reserve_->replace({QPointF(Msecs(first), reserve), QPointF(Msecs(last), reserve)});

  double top = summary_.fullLitres.value_or(0.0);
  for (const PlotPoint& point : points)
    top = std::max(top, point.litres);
  timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(first * 1000), QDateTime::fromMSecsSinceEpoch(last * 1000));
  // Over a few days the five marks fall within days: with the time, no
  // date is written twice.
  timeAxis_->setFormat(last - first < 8 * SecondsPerDay ? QStringLiteral("dd.MM. HH:mm")
                                                        : QStringLiteral("dd.MM.yyyy"));
  litresAxis_->setRange(0.0, top > 0.0 ? top : 1.0);
  // A low plot (a small screen at a large scale) has room for fewer marks:
  // Qt Charts would cut every label to "…" rather than leave one out.
  const int lineHeight = fontMetrics().height();
  litresAxis_->setTickCount(std::clamp(height() / (3 * lineHeight), 2, 5));
  litresAxis_->applyNiceNumbers();
  // The order date as an upright line over the whole height, where there is one ahead.
  const Forecast& forecast = summary_.forecast;
  const bool order = line && !forecast.orderNow && forecast.orderLitres >= OrderRoundingLitres;
  const double height = litresAxis_->max();
  order_->replace(
      order ? QList<QPointF>{QPointF(Msecs(forecast.orderTime), 0.0), QPointF(Msecs(forecast.orderTime), height)}
            : QList<QPointF>{});
}

QPointF ContentPlot::PixelOf(std::int64_t timeUtc, double litres) const
{
  const QPointF scene = chart()->mapToPosition(QPointF(Msecs(timeUtc), litres), curve_);
  return mapFromScene(chart()->mapToScene(scene));
}

} // namespace pegulon
