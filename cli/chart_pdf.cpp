// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/chart_pdf.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace pegulon::cli {

namespace {

// Lays a dip chart out on A4 pages and saves them as a PDF. WriteChartPdf sets up the application
// object, the output file and the PDF writer, then lets ChartPages draw. ChartPages first measures
// the texts of all rows, derives from that how many rows and groups of columns fit on a page, and
// then paints page by page. Positions are in dots, so the writer must be set to this same
// resolution before anything is drawn. The file is committed only after the writer is gone.
constexpr int Resolution = 600; // dots per inch of the drawing

// An inch has 25.4 mm, so 10 mm are 10 * 600 / 25.4, about 236 dots.
double Millimetres(double mm) { return mm * Resolution / 25.4; }

QFont ChartFont(double points, bool bold = false)
{
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// Numbers stand right-aligned: with 15 significant digits the decimal
// separators of numbers of one magnitude line up.
struct Column {
  QString heading;
  // Indexed like the chart's rows: DrawGroup uses the row number directly.
  std::vector<QString> cells;
  // In dots: the widest cell or the heading, whichever is wider.
  double width = 0.0;
};

// Holds references to the chart, the title and the writer, which must outlive it. The measures
// below are 0 until Measure has run.
class ChartPages {
public:
  ChartPages(const DipChart& chart, const ChartTitle& title, QPdfWriter& writer)
      : chart_(chart), title_(title), writer_(writer)
  {
  }

  bool Draw()
  {
    QPainter painter;
    if (!painter.begin(&writer_))
      return false;
    // Has to come before the layout, which divides by pitch_ and groupWidth_, and after begin,
    // because the font metrics need the painter's device.
    Measure(painter);
    // Only the size of the printable area is taken: the painter's origin already lies inside the
    // margins, so keeping the rectangle's offset would count them twice.
    const QRectF area(QPointF(0, 0), writer_.pageLayout().paintRectPixels(Resolution).size());
    const double tableTop = TitleHeight();
    const double footer = Millimetres(10);
    // What the title, the footer and the column headings leave of the height, in whole rows. At
    // least 1, as the page count divides by it.
    const int rowsPerColumn =
        std::max(1, static_cast<int>(std::floor((area.height() - tableTop - footer - headingHeight_) / pitch_)));
    const double groupGap = Millimetres(8);
    // n groups need only n - 1 gaps, so one gap is added to the width before dividing. With 180 mm
    // of width, groups of 54 mm and gaps of 8 mm, 188 / 62 gives 3 groups, which take 178 mm.
    const int groupsPerPage =
        std::max(1, static_cast<int>(std::floor((area.width() + groupGap) / (groupWidth_ + groupGap))));
    const int rowsPerPage = rowsPerColumn * groupsPerPage;
    const int rowCount = static_cast<int>(chart_.rows.size());
    // Rounded up: 101 rows at 100 a page make 2 pages. A chart without rows still gets one page
    // with its title.
    const int pageCount = std::max(1, (rowCount + rowsPerPage - 1) / rowsPerPage);
    // The columns sit in the middle of the page.
    const int groupsUsed = std::min(groupsPerPage, (rowCount + rowsPerColumn - 1) / rowsPerColumn);
    // Counts the groups really filled, so that a short chart is centred by what it shows. With
    // more than one page all groups are in use, and each page keeps the same left edge.
    const double blockWidth = groupsUsed * groupWidth_ + (groupsUsed - 1) * groupGap;
    const double left = std::max(0.0, (area.width() - blockWidth) / 2.0);

    for (int page = 0; page < pageCount; ++page) {
      if (page > 0)
        writer_.newPage();
      DrawTitle(painter, area);
      for (int group = 0; group < groupsPerPage; ++group) {
        // Rows run down one group and go on at the top of the next. With 50 rows a column and 3
        // groups, the third group of the second page starts at 150 + 100 = 250.
        const int first = page * rowsPerPage + group * rowsPerColumn;
        if (first >= rowCount)
          break;
        const int last = std::min(rowCount, first + rowsPerColumn);
        DrawGroup(painter, left + group * (groupWidth_ + groupGap), tableTop, first, last);
      }
      painter.setFont(ChartFont(8));
      painter.setPen(Qt::black);
      painter.drawText(QRectF(area.left(), area.bottom() - footer, area.width(), footer),
                       Qt::AlignHCenter | Qt::AlignBottom,
                       QStringLiteral("Seite %1 von %2").arg(page + 1).arg(pageCount));
    }
    return painter.end();
  }

private:
  void Measure(QPainter& painter)
  {
    const std::array<const char*, 3> headings = {HeightHeading, LitresHeading, PercentHeading};
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      columns_[c].heading = QString::fromUtf8(headings[c]);
      columns_[c].cells.reserve(chart_.rows.size());
    }
    for (const ChartRow& row : chart_.rows) {
      columns_[0].cells.push_back(QString::fromStdString(WriteNumber(row.height, title_.separator)));
      columns_[1].cells.push_back(QString::fromStdString(WriteNumber(row.litres, title_.separator)));
      columns_[2].cells.push_back(QString::fromStdString(WriteNumber(row.percent, title_.separator)));
    }
    // Measured for the PDF's device; metrics for a screen would give widths at another resolution
    // and the columns would not fit their texts.
    const QFontMetricsF body(ChartFont(BodyPoints), painter.device());
    const QFontMetricsF heading(ChartFont(BodyPoints, true), painter.device());
    for (Column& column : columns_) {
      for (const QString& cell : column.cells)
        column.width = std::max(column.width, body.horizontalAdvance(cell));
      column.width = std::max(column.width, heading.horizontalAdvance(column.heading));
    }
    columnGap_ = Millimetres(4);
    // Two gaps for three columns: none follows the last, so the line under the headings ends with
    // the numbers.
    groupWidth_ = columns_[0].width + columns_[1].width + columns_[2].width + 2 * columnGap_;
    pitch_ = body.height() * 1.25;
    headingHeight_ = heading.height() * 1.6;
  }

  // The table starts here, so it must stay below the tank's line, which ends at 11 + 7 = 18 mm.
  double TitleHeight() const { return Millimetres(22); }

  void DrawTitle(QPainter& painter, const QRectF& area)
  {
    painter.setPen(Qt::black);
    painter.setFont(ChartFont(20, true));
    painter.drawText(QRectF(area.left(), 0, area.width(), Millimetres(10)), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("Peiltabelle"));
    painter.setFont(ChartFont(11));
    // The full content is taken from the last row, so the rows must end with the full tank;
    // without rows it reads 0 l.
    const QString tank = QString::fromStdString(TankDescription(title_)) +
                         QStringLiteral(", voll %1 l")
                             .arg(QString::fromStdString(
                                 WriteNumber(chart_.rows.empty() ? 0.0 : chart_.rows.back().litres, title_.separator)));
    painter.drawText(QRectF(area.left(), Millimetres(11), area.width(), Millimetres(7)), Qt::AlignLeft | Qt::AlignTop,
                     tank);
  }

  void DrawGroup(QPainter& painter, double x, double top, int first, int last)
  {
    painter.setFont(ChartFont(BodyPoints, true));
    double columnX = x;
    for (const Column& column : columns_) {
      painter.drawText(QRectF(columnX, top, column.width, headingHeight_), Qt::AlignRight | Qt::AlignVCenter,
                       column.heading);
      columnX += column.width + columnGap_;
    }
    painter.setPen(QPen(Qt::black, Millimetres(0.25)));
    painter.drawLine(QPointF(x, top + headingHeight_), QPointF(x + groupWidth_, top + headingHeight_));

    painter.setFont(ChartFont(BodyPoints));
    const QFontMetricsF body(painter.font(), painter.device());
    for (int index = first; index < last; ++index) {
      const double y = top + headingHeight_ + (index - first) * pitch_;
      // Every other row shaded, so the eye stays on the row across columns.
      if ((index - first) % 2 == 1)
        painter.fillRect(QRectF(x, y, groupWidth_, pitch_), QColor(0xE8, 0xE8, 0xE8));
      // Centres the text in the row. With a pitch of 125, an ascent of 80 and a descent of 20 the
      // baseline lies at 92.5, which leaves 12.5 free above and below.
      const double baseline = y + (pitch_ + body.ascent() - body.descent()) / 2.0;
      columnX = x;
      painter.setPen(Qt::black);
      for (const Column& column : columns_) {
        const QString& cell = column.cells[static_cast<std::size_t>(index)];
        // Drawing at a point sets the baseline but knows no alignment, so the text's own width is
        // taken off the column's right edge.
        painter.drawText(QPointF(columnX + column.width - body.horizontalAdvance(cell), baseline), cell);
        columnX += column.width + columnGap_;
      }
    }
  }

  static constexpr double BodyPoints = 9.0;

  const DipChart& chart_;
  const ChartTitle& title_;
  QPdfWriter& writer_;
  std::array<Column, 3> columns_;
  double columnGap_ = 0.0;
  double groupWidth_ = 0.0;
  double pitch_ = 0.0;
  double headingHeight_ = 0.0;
};

// Without a desktop session (cron, SSH) the toolkit warns that it has no
// runtime folder, which the PDF does not need; a script would take the
// warning for an error.
QtMessageHandler passOn = nullptr;

void DropRuntimeFolderWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
  // Both the level and the prefix must match; other messages go on to the handler that was
  // installed before.
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: ")))
    return;
  if (passOn)
    passOn(type, context, message);
  else
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

bool WriteChartPdf(const DipChart& chart, const ChartTitle& title, const std::string& file)
{
  // Fonts and drawing need an application object; the offscreen platform
  // needs no display, whichever platform the desktop asks for.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Installed before the application object is built, so that warnings raised during its
  // construction pass the filter too.
  passOn = qInstallMessageHandler(DropRuntimeFolderWarning);
  // QGuiApplication keeps referring to argc and argv, so they are declared before it and outlive
  // it.
  int argc = 1;
  char name[] = "pegulon";
  char* argv[] = {name, nullptr};
  QGuiApplication application(argc, argv);

  // Collects the output in a temporary file; each return before commit discards it and leaves an
  // existing PDF as it was.
  QSaveFile output(QFile::decodeName(file.c_str()));
  if (!output.open(QIODevice::WriteOnly))
    return false;
  {
    // The inner block ends the writer before commit, so that nothing is still to be written to the
    // file when it is put in place.
    QPdfWriter writer(&output);
    writer.setResolution(Resolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 12),
                                     QPageLayout::Millimeter));
    writer.setTitle(QStringLiteral("Peiltabelle"));
    writer.setCreator(QStringLiteral("Pegulon"));
    ChartPages pages(chart, title, writer);
    if (!pages.Draw())
      return false;
  }
  // Also false if an earlier write failed, for instance on a full disk.
  return output.commit();
}

} // namespace pegulon::cli
