// SPDX-License-Identifier: GPL-3.0-or-later
// The chart library as the window uses it: the table model shows the cells
// of the printed chart, and the pages paint onto any paged device.
#include "chart/chart_pages.h"
#include "chart/chart_table_model.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QTest>

using namespace pegulon;
using namespace pegulon::chart;

class ChartTest : public QObject {
  Q_OBJECT
private slots:
  void modelShowsTheTextCells();
  void pagesOnAnyDevice();
  void pagesFilledAndBalanced_data();
  void pagesFilledAndBalanced();
};

// Every cell of the model is the cell of the text chart in that row.
void ChartTest::modelShowsTheTextCells()
{
  const TankShape tank{.diameter = 1.6, .length = 3.75, .ends = KloepperEnds};
  const ChartStyle style{.separator = Separator::Comma, .decimals = 2};
  const DipChart chart = MakeDipChart(tank, 0.5);
  QCOMPARE(chart.problem, ChartProblem::None);
  ChartTableModel model;
  model.SetChart(chart, style);
  QCOMPARE(model.rowCount(), 321);
  QCOMPARE(model.columnCount(), 3);
  QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Inhalt [l]"));

  const QString text = QString::fromStdString(ChartAsText(chart, DescribeTank(tank, Separator::Comma), style));
  const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QCOMPARE(lines.size(), model.rowCount() + 2); // title and headings
  for (int row = 0; row < model.rowCount(); row += 40) {
    const QStringList cells = lines[row + 2].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int column = 0; column < 3; ++column)
      QCOMPARE(model.data(model.index(row, column)).toString(), cells[column]);
  }
  QCOMPARE(model.data(model.index(160, 0), Qt::AccessibleTextRole).toString(), QStringLiteral("80 Zentimeter"));
  QCOMPARE(model.data(model.index(160, 1), Qt::AccessibleTextRole).toString(), QStringLiteral("3551,91 Liter"));
}

// A printer gets the pages the PDF gets: A4, more than one for a long chart.
void ChartTest::pagesOnAnyDevice()
{
  QByteArray document;
  QBuffer buffer(&document);
  QVERIFY(buffer.open(QIODevice::WriteOnly));
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(300);
    const TankShape tank{.diameter = 3.0, .length = 10.0, .ends = FlatEnds};
    QVERIFY(PaintChartPages(writer, MakeDipChart(tank, 0.1), DescribeTank(tank, Separator::Comma), ChartStyle{}));
    QCOMPARE(writer.pageLayout().pageSize().id(), QPageSize::A4);
  }
  QVERIFY(document.startsWith("%PDF-"));
  QVERIFY(document.count("/Type /Page") - document.count("/Type /Pages") > 1);
}

void ChartTest::pagesFilledAndBalanced_data()
{
  QTest::addColumn<double>("diameter");
  QTest::addColumn<double>("step");
  QTest::addColumn<int>("pages"); // 0: more than one
  QTest::newRow("small tank, one page") << 0.5 << 1.0 << 1;
  QTest::newRow("1,6 m at 1 cm, one sheet") << 1.6 << 1.0 << 1;
  QTest::newRow("2 m at 1 cm, 201 rows on one sheet") << 2.0 << 1.0 << 1;
  QTest::newRow("3 m at 1 cm, two even pages") << 3.0 << 1.0 << 2;
  QTest::newRow("3 m at 0,1 cm") << 3.0 << 0.1 << 0;
}

// A tank up to 2 m at 1 cm is one sheet, with digits no smaller than 7 pt;
// the pages of a longer chart hold about as many rows each.
void ChartTest::pagesFilledAndBalanced()
{
  QFETCH(double, diameter);
  QFETCH(double, step);
  QFETCH(int, pages);
  QByteArray document;
  QBuffer buffer(&document);
  QVERIFY(buffer.open(QIODevice::WriteOnly));
  QPdfWriter writer(&buffer);
  writer.setResolution(300);
  const TankShape tank{.diameter = diameter, .length = 6.25, .ends = FlatEnds};
  const DipChart chart = MakeDipChart(tank, step);
  const std::optional<ChartPagePlan> plan = PlanChartPages(writer, chart, ChartStyle{});
  QVERIFY(plan);
  if (pages > 0)
    QCOMPARE(plan->pageCount, pages);
  else
    QVERIFY(plan->pageCount > 1);
  QVERIFY2(plan->bodyPoints >= 7.0, qPrintable(QString::number(plan->bodyPoints)));
  QCOMPARE(static_cast<int>(plan->rowsOnPage.size()), plan->pageCount);
  int rows = 0;
  for (const int onPage : plan->rowsOnPage) {
    QVERIFY(onPage >= plan->rowsOnPage.front() - 1 && onPage <= plan->rowsOnPage.front());
    rows += onPage;
  }
  QCOMPARE(rows, static_cast<int>(chart.rows.size()));
}

QTEST_MAIN(ChartTest)
#include "chart_test.moc"
