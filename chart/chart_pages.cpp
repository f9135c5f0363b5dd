// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chart_pages.h"

#include "calc/number_text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace pegulon::chart {

namespace {

// Measure and the drawing methods both get their fonts here, so the widths measured are those of
// the text that is drawn.
QFont ChartFont(double points, bool bold = false)
{
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// Numbers stand right-aligned with their decimal separators in line: the
// part after the separator gets the width of the column's longest one.
struct Column {
  QString heading;
  std::vector<QString> cells;
  std::vector<QString> fractionTexts; // each cell's part from the separator on
  std::vector<double> advances;       // width of each cell
  std::vector<double> fractions;      // width of each cell's part from the separator on
  // The widest part before the separator plus fraction, or the heading's width where that is
  // larger.
  double width = 0.0;
  double fraction = 0.0;
};

// The widths of the chart's cells in one font. Shaping thousands of cells
// at every size tried costs most of the PDF, yet they are made of a dozen
// characters: each character and each pair of them is shaped once, and a
// cell's width is the sum of its characters' widths and of the kerning of
// each neighbouring pair ("11" is narrower than two ones). That is what the
// shaper computes too, in the same 1/64 units, so the sum is exact; the
// widest cells are shaped once more to confirm it, and a cell with any
// other character is shaped whole.
class CellWidths {
public:
  CellWidths(const QFontMetricsF& metrics, const QString& characters) : metrics_(metrics)
  {
    index_.fill(-1);
    if (characters.size() > MaxCharacters)
      return;
    for (qsizetype i = 0; i < characters.size(); ++i) {
      if (characters[i].unicode() >= index_.size())
        return;
      index_[characters[i].unicode()] = static_cast<int>(i);
    }
    count_ = static_cast<int>(characters.size());
    single_.resize(static_cast<std::size_t>(count_));
    kerning_.resize(static_cast<std::size_t>(count_ * count_));
    for (int i = 0; i < count_; ++i)
      single_[static_cast<std::size_t>(i)] = metrics_.horizontalAdvance(QString(characters[i]));
    for (int i = 0; i < count_; ++i)
      for (int j = 0; j < count_; ++j)
        kerning_[static_cast<std::size_t>(i * count_ + j)] =
            metrics_.horizontalAdvance(QString(characters[i]) + characters[j]) - single_[static_cast<std::size_t>(i)] -
            single_[static_cast<std::size_t>(j)];
  }

  double operator()(const QString& text) const
  {
    double width = 0.0;
    int before = -1;
    for (const QChar c : text) {
      const int i = c.unicode() < index_.size() ? index_[c.unicode()] : -1;
      if (i < 0)
        return metrics_.horizontalAdvance(text);
      width += single_[static_cast<std::size_t>(i)];
      if (before >= 0)
        width += kerning_[static_cast<std::size_t>(before * count_ + i)];
      before = i;
    }
    return width;
  }

  bool Confirms(const QString& text) const { return (*this)(text) == metrics_.horizontalAdvance(text); }

private:
  static constexpr qsizetype MaxCharacters = 32; // digits, separator, sign, exponent and a few more

  const QFontMetricsF& metrics_;
  std::array<int, 128> index_{}; // of each ASCII character in single_, -1 for none
  int count_ = 0;
  std::vector<double> single_;
  std::vector<double> kerning_; // [first * count_ + second]
};

class ChartPages {
public:
  ChartPages(const DipChart& chart, const ChartHeading& heading, const ChartStyle& style, QPagedPaintDevice& device)
      : chart_(chart), heading_(heading), style_(style), device_(device)
  {
    // The cells' texts are the same at every size.
    for (std::size_t c = 0; c < columns_.size(); ++c)
      columns_[c].heading = QString::fromUtf8(ColumnHeadings[c]);
    for (const ChartRow& row : chart_.rows) {
      const RowCells cells = ChartCells(row, style_);
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        const std::size_t after = FractionLength(cells[c]);
        columns_[c].cells.push_back(QString::fromStdString(cells[c]));
        columns_[c].fractionTexts.push_back(
            after == 0 ? QString() : QString::fromStdString(cells[c].substr(cells[c].size() - after)));
        for (const QChar character : columns_[c].cells.back())
          if (!characters_.contains(character))
            characters_ += character;
      }
    }
  }

  bool Draw()
  {
    QPainter painter;
    if (!painter.begin(&device_))
      return false;
    // Has to come before any drawing: it sets groupWidth_, pitch_, headingHeight_ and the column
    // texts used below.
    const ChartPagePlan plan = Plan(painter);
    const QRectF area = Area();
    const double tableTop = Millimetres(TableTopMm);
    const double groupGap = Millimetres(GroupGapMm);
    int first = 0;
    for (int page = 0; page < plan.pageCount; ++page) {
      // Beginning the painter already opens the first page, so only later pages are requested.
      if (page > 0 && !device_.newPage())
        return false;
      DrawTitle(painter, area);
      const int rows = plan.rowsOnPage[static_cast<std::size_t>(page)];
      // The page's rows fill its columns evenly and the block stands in the middle.
      const int groups = std::max(1, (rows + plan.rowsPerColumn - 1) / plan.rowsPerColumn);
      // With 65 rows and 40 to a column there are 2 groups of 33 and 32 rows, not 40 and 25. The
      // rounded-up share never exceeds rowsPerColumn, so a group cannot run into the footer.
      const int rowsPerGroup = std::max(1, (rows + groups - 1) / groups);
      const double blockWidth = groups * groupWidth_ + (groups - 1) * groupGap;
      const double left = std::max(0.0, (area.width() - blockWidth) / 2.0);
      for (int group = 0; group < groups; ++group) {
        const int start = first + group * rowsPerGroup;
        const int end = std::min(first + rows, start + rowsPerGroup);
        // False only for a chart without rows, whose single page then shows just title and footer.
        if (start < end)
          DrawGroup(painter, left + group * (groupWidth_ + groupGap), tableTop, start, end);
      }
      first += rows;
      painter.setFont(ChartFont(8));
      painter.setPen(Qt::black);
      painter.drawText(QRectF(area.left(), area.bottom() - Millimetres(FooterMm), area.width(), Millimetres(FooterMm)),
                       Qt::AlignHCenter | Qt::AlignBottom,
                       QStringLiteral("Seite %1 von %2").arg(page + 1).arg(plan.pageCount));
    }
    return painter.end();
  }

  // The largest digits that need no more pages than the smallest ones do;
  // the rows shared out over those pages as evenly as they go.
  ChartPagePlan Plan(QPainter& painter)
  {
    const QRectF area = Area();
    // An empty chart counts as one row here, so it still gets one page; the sharing out below uses
    // the true number, 0.
    const int rowCount = std::max(1, static_cast<int>(chart_.rows.size()));
    ChartPagePlan best;
    for (const double points : {9.0, 8.5, 8.0, 7.5, 7.0}) {
      Measure(painter, points);
      const int rowsPerColumn = std::max(
          1, static_cast<int>(std::floor(
                 (area.height() - Millimetres(TableTopMm) - Millimetres(FooterMm) - headingHeight_) / pitch_)));
      const double groupGap = Millimetres(GroupGapMm);
      const int groupsPerPage =
          std::max(1, static_cast<int>(std::floor((area.width() + groupGap) / (groupWidth_ + groupGap))));
      const int rowsPerPage = rowsPerColumn * groupsPerPage;
      const int pageCount = (rowCount + rowsPerPage - 1) / rowsPerPage;
      // Sizes run downwards and only a strictly smaller page count replaces the best, so a tie
      // keeps the larger digits: 3, 2, 2, 2, 2 pages choose 8.5 points.
      if (best.pageCount == 0 || pageCount < best.pageCount)
        best = ChartPagePlan{
            .bodyPoints = points, .pageCount = pageCount, .rowsPerColumn = rowsPerColumn, .rowsOnPage = {}};
    }
    // The loop ends with the smallest size measured; the drawing needs the chosen one.
    Measure(painter, best.bodyPoints);
    const int rows = static_cast<int>(chart_.rows.size());
    // The first pages take the remainder, one row each: 100 rows on 3 pages become 34, 33 and 33.
    for (int page = 0; page < best.pageCount; ++page)
      best.rowsOnPage.push_back(rows / best.pageCount + (page < rows % best.pageCount ? 1 : 0));
    return best;
  }

private:
  // Converts to device units at 25.4 mm to the inch. Heights use the horizontal resolution too, so
  // the layout counts on equal resolution both ways.
  double Millimetres(double mm) const { return mm * device_.logicalDpiX() / 25.4; }

  // The painter's origin is the corner inside the margins, so only the size of the printable
  // rectangle is taken. With the layout set below it is 180 by 270 mm.
  QRectF Area() const
  {
    return QRectF(QPointF(0, 0), device_.pageLayout().paintRectPixels(device_.logicalDpiX()).size());
  }

  void Measure(QPainter& painter, double points)
  {
    bodyPoints_ = points;
    const QFontMetricsF body(ChartFont(points), painter.device());
    const QFontMetricsF heading(ChartFont(points, true), painter.device());
    const CellWidths cellWidths(body, characters_);
    const auto measure = [&](const CellWidths& widths) {
      for (Column& column : columns_) {
        column.advances.clear();
        column.fractions.clear();
        column.width = 0.0;
        column.fraction = 0.0;
        for (std::size_t i = 0; i < column.cells.size(); ++i) {
          column.advances.push_back(widths(column.cells[i]));
          column.fractions.push_back(column.fractionTexts[i].isEmpty() ? 0.0 : widths(column.fractionTexts[i]));
          column.fraction = std::max(column.fraction, column.fractions[i]);
          column.width = std::max(column.width, column.advances[i] - column.fractions[i]);
        }
        column.width += column.fraction;
        column.width = std::max(column.width, heading.horizontalAdvance(column.heading));
      }
    };
    measure(cellWidths);
    if (!std::all_of(columns_.begin(), columns_.end(), [&](const Column& column) {
          return column.cells.empty() ||
                 cellWidths.Confirms(column.cells[static_cast<std::size_t>(
                     std::max_element(column.advances.begin(), column.advances.end()) - column.advances.begin())]);
        }))
      measure(CellWidths(body, QString()));
    columnGap_ = Millimetres(3);
    groupWidth_ = columns_[0].width + columns_[1].width + columns_[2].width + 2 * columnGap_;
    pitch_ = body.height() * 1.15;
    headingHeight_ = heading.height() * 1.5;
  }

  void DrawTitle(QPainter& painter, const QRectF& area)
  {
    painter.setPen(Qt::black);
    painter.setFont(ChartFont(20, true));
    painter.drawText(QRectF(area.left(), 0, area.width(), Millimetres(10)), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("Peiltabelle"));
    painter.setFont(ChartFont(11));
    const double full = chart_.rows.empty() ? 0.0 : chart_.rows.back().litres;
    const QString tank =
        QString::fromStdString(HeadingLine(heading_)) +
        QStringLiteral(", voll %1 l")
            .arg(QString::fromStdString(GroupedThousands(WriteFixed(full, style_.decimals, style_.separator))));
    painter.drawText(QRectF(area.left(), Millimetres(11), area.width(), Millimetres(7)), Qt::AlignLeft | Qt::AlignTop,
                     tank);
  }

  void DrawGroup(QPainter& painter, double x, double top, int first, int last)
  {
    painter.setFont(ChartFont(bodyPoints_, true));
    double columnX = x;
    for (const Column& column : columns_) {
      painter.drawText(QRectF(columnX, top, column.width, headingHeight_), Qt::AlignRight | Qt::AlignVCenter,
                       column.heading);
      columnX += column.width + columnGap_;
    }
    painter.setPen(QPen(Qt::black, Millimetres(0.25)));
    painter.drawLine(QPointF(x, top + headingHeight_), QPointF(x + groupWidth_, top + headingHeight_));

    painter.setFont(ChartFont(bodyPoints_));
    const QFontMetricsF body(painter.font(), painter.device());
    for (int index = first; index < last; ++index) {
      const double y = top + headingHeight_ + (index - first) * pitch_;
      // Every other row shaded, so the eye stays on the row across columns.
      if ((index - first) % 2 == 1)
        painter.fillRect(QRectF(x, y, groupWidth_, pitch_), QColor(0xE8, 0xE8, 0xE8));
      const double baseline = y + (pitch_ + body.ascent() - body.descent()) / 2.0;
      columnX = x;
      painter.setPen(Qt::black);
      for (const Column& column : columns_) {
        const auto i = static_cast<std::size_t>(index);
        const QString& cell = column.cells[i];
        const double right = columnX + column.width - (column.fraction - column.fractions[i]);
        painter.drawText(QPointF(right - column.advances[i], baseline), cell);
        columnX += column.width + columnGap_;
      }
    }
  }

  // The title and tank line take up the top 18 mm, which leaves 4 mm above the table.
  static constexpr double TableTopMm = 22.0;
  static constexpr double FooterMm = 8.0;
  static constexpr double GroupGapMm = 6.0;

  const DipChart& chart_;
  const ChartHeading& heading_;
  const ChartStyle& style_;
  QPagedPaintDevice& device_;
  std::array<Column, 3> columns_;
  QString characters_; // every character of the cells, once
  double bodyPoints_ = 9.0;
  double columnGap_ = 0.0;
  double groupWidth_ = 0.0;
  double pitch_ = 0.0;
  double headingHeight_ = 0.0;
};

// Must run before a painter begins on the device, as Area reads the page size from this layout.
bool SetChartPageLayout(QPagedPaintDevice& device)
{
  return device.setPageLayout(
      QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 12), QPageLayout::Millimeter));
}

} // namespace

// Returns false if the layout is refused, painting cannot begin or a further page cannot be
// opened.
bool PaintChartPages(QPagedPaintDevice& device, const DipChart& chart, const ChartHeading& heading,
                     const ChartStyle& style)
{
  if (!SetChartPageLayout(device))
    return false;
  return ChartPages(chart, heading, style, device).Draw();
}

// Uses the same layout and Plan as PaintChartPages, so on an equal device the plan matches the
// painted pages. The device goes through a begin and an end with nothing drawn, because the font
// metrics are taken for the painter's device.
std::optional<ChartPagePlan> PlanChartPages(QPagedPaintDevice& device, const DipChart& chart, const ChartStyle& style)
{
  if (!SetChartPageLayout(device))
    return std::nullopt;
  QPainter painter;
  if (!painter.begin(&device))
    return std::nullopt;
  // Plan never reads the heading; a named object is needed because ChartPages keeps a reference.
  const ChartHeading none;
  ChartPagePlan plan = ChartPages(chart, none, style, device).Plan(painter);
  painter.end();
  return plan;
}

} // namespace pegulon::chart
