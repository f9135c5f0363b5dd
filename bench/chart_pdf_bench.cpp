// SPDX-License-Identifier: GPL-3.0-or-later
// The dip chart as a PDF of 2 001 rows (D 2 m in steps of 1 mm), drawn in
// memory, against a bare QPdfWriter that writes the same texts on the same
// pages at fixed places with the same font, measuring nothing; runs
// alternating, median of each.

#include "chart/chart_pages.h"
#include "chart/chart_pdf.h"
#include "chart/chart_text.h"
#include "chart/dip_chart.h"
#include "statistics.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

using pegulon::bench::Median;
using namespace pegulon::chart;

namespace {

// Compares the time of ChartPdfDocument with that of WriteFloor, which draws ready texts at
// computed places. main makes the chart, takes the page plan from PlanChartPages and fills a Floor
// with it and with the finished cell texts, all before the clock runs. After a warm-up of both,
// the two writers take turns, and the medians give the ratio that is printed.
struct Floor {
  ChartPagePlan plan;
  QString title;
  std::array<QString, 3> headings;
  std::vector<std::array<QString, 3>> cells; // made before the clock runs
};

QFont Font(double points, bool bold = false)
{
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// Every text of the chart in its font, one drawText each, on as many pages.
qint64 WriteFloor(const Floor& floor)
{
  QByteArray document;
  QBuffer buffer(&document);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  // All distances below are in these dots, 600 to the inch, so one millimetre is about 23.6 of
  // them.
  writer.setResolution(600);
  // The painter's origin is the corner inside the margins, which leave 180 by 270 mm of the A4
  // page; the page number's baseline at 270 mm is thus the lower edge of that area.
  writer.setPageLayout(
      QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 12), QPageLayout::Millimeter));
  QPainter painter(&writer);
  const double mm = 600 / 25.4;
  // Points to dots, with 30 % added as line spacing: 9 points are 75 dots, so the lines lie 97.5
  // apart.
  const double pitch = floor.plan.bodyPoints * 600 / 72 * 1.3;
  const double columnWidth = 22 * mm;
  // Runs on over all columns and pages, so each column continues where the last one stopped.
  std::size_t row = 0;
  for (int page = 0; page < floor.plan.pageCount; ++page) {
    // The painter has already begun the first page; a call there would leave it blank.
    if (page > 0)
      writer.newPage();
    painter.setFont(Font(20, true));
    painter.drawText(QPointF(0, 8 * mm), QStringLiteral("Peiltabelle"));
    painter.setFont(Font(11));
    painter.drawText(QPointF(0, 16 * mm), floor.title);
    const int rows = floor.plan.rowsOnPage[static_cast<std::size_t>(page)];
    // Rounded up, so that a partly filled column still counts: 100 rows at 45 to a column need 3.
    const int groups = (rows + floor.plan.rowsPerColumn - 1) / floor.plan.rowsPerColumn;
    for (int group = 0; group < groups; ++group) {
      const double left = group * 72 * mm;
      painter.setFont(Font(floor.plan.bodyPoints, true));
      for (int c = 0; c < 3; ++c)
        painter.drawText(QPointF(left + c * columnWidth, 26 * mm), floor.headings[static_cast<std::size_t>(c)]);
      painter.setFont(Font(floor.plan.bodyPoints));
      for (int line = 0; line < floor.plan.rowsPerColumn && row < floor.cells.size(); ++line, ++row)
        for (int c = 0; c < 3; ++c)
          painter.drawText(QPointF(left + c * columnWidth, 30 * mm + line * pitch),
                           floor.cells[row][static_cast<std::size_t>(c)]);
    }
    painter.setFont(Font(8));
    painter.drawText(QPointF(80 * mm, 270 * mm),
                     QStringLiteral("Seite %1 von %2").arg(page + 1).arg(floor.plan.pageCount));
  }
  // Ending the painter finishes the document; its size is complete only after that.
  painter.end();
  return document.size();
}

} // namespace

int main(int argc, char* argv[])
{
  // Must come before the application object, which picks its platform when it is constructed. A
  // platform set by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  // At least one run, so that the medians have a value even where the argument is 0 or no number.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

  const pegulon::TankShape tank{
      .form = pegulon::TankForm::Lying, .diameter = 2.0, .length = 6.25, .ends = {}, .count = 1};
  // Steps of 0.1 cm over 200 cm make 2000 intervals, and with the row at zero 2001 rows.
  const DipChart chart = MakeDipChart(tank, 0.1);
  const ChartStyle style;
  const ChartHeading heading = DescribeTank(tank, style.separator);
  if (chart.rows.size() != 2001) {
    std::fprintf(stderr, "chart_pdf_bench: the chart has %zu rows, not 2001\n", chart.rows.size());
    return 1;
  }

  Floor floor;
  {
    // This document is thrown away: the writer only serves the planning, at the same 600 dots per
    // inch that WriteFloor uses.
    QByteArray scratch;
    QBuffer buffer(&scratch);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(600);
    const std::optional<ChartPagePlan> plan = PlanChartPages(writer, chart, style);
    if (!plan) {
      std::fprintf(stderr, "chart_pdf_bench: no page plan\n");
      return 1;
    }
    floor.plan = *plan;
  }
  floor.title = QString::fromStdString(HeadingLine(heading));
  for (std::size_t c = 0; c < 3; ++c)
    floor.headings[c] = QString::fromUtf8(ColumnHeadings[c]);
  for (const ChartRow& row : chart.rows) {
    const RowCells cells = ChartCells(row, style);
    floor.cells.push_back(
        {QString::fromStdString(cells[0]), QString::fromStdString(cells[1]), QString::fromStdString(cells[2])});
  }

  std::vector<double> pdf;
  std::vector<double> bare;
  QElapsedTimer clock;
  // One unmeasured run each loads the fonts.
  if (!ChartPdfDocument(chart, heading, style) || WriteFloor(floor) <= 0) {
    std::fprintf(stderr, "chart_pdf_bench: a document was not written\n");
    return 1;
  }
  for (int run = 0; run < runs; ++run) {
    // Even runs time the chart first, odd runs the bare writer, so a machine that slows down or
    // warms up favours neither.
    for (const bool chartFirst : {run % 2 == 0, run % 2 != 0}) {
      clock.start();
      if (chartFirst)
        ChartPdfDocument(chart, heading, style);
      else
        WriteFloor(floor);
      (chartFirst ? pdf : bare).push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
  }
  const double ratio = Median(pdf) / Median(bare);
  std::printf("Dip chart as PDF, 2 001 rows on %d pages, median of %d runs each\n", floor.plan.pageCount, runs);
  std::printf("  %-44s %8.1f ms\n", "the chart's pages", Median(pdf));
  std::printf("  %-44s %8.1f ms\n", "a bare QPdfWriter, the same texts", Median(bare));
  std::printf("  %-44s %8.2fx  (target <= 2x: %s)\n", "the chart against the bare writer", ratio,
              ratio <= 2.0 ? "met" : "MISSED");
  // A missed target shows only in the printed line; the exit code 1 is for a chart, plan or
  // document that could not be made as expected.
  return 0;
}
