// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/maker_chart_dialog.h"

#include "chart/number_style.h"
#include "surface/placement.h"
#include "surface/program_look.h"
#include "text/outside_text.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pegulon {

namespace {

// A dip chart of a household tank is a few kilobytes; anything far larger
// is no chart.
constexpr qint64 LargestChart = 1024 * 1024;

QPushButton* MakeButton(const QString& name, const QString& text, QWidget* parent)
{
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  // QDialog makes its push buttons auto-default, so Enter would press whichever one has the focus.
  // With that off, Enter goes to the one button marked as default.
  button->setAutoDefault(false);
  return button;
}

QString Quoted(const QString& text) { return QString::fromStdString(QuotedText(text.toStdString())); }

} // namespace

// chart_ starts as the chart in use and is the candidate from then on: loading a file replaces it,
// "Keine Herstellertabelle" empties it. The main window takes the choice over only on accepted, so
// cancelling changes nothing there.
MakerChartDialog::MakerChartDialog(QWidget* mainWindow, const std::optional<MakerChartChoice>& inUse)
    : QDialog(mainWindow), chart_(inUse)
{
  setObjectName(QStringLiteral("HerstellertabelleDialog"));
  UseWindowFont(*this);
  setWindowTitle(QStringLiteral("Peiltabelle des Herstellers"));
  // The main window opens the dialog without keeping a pointer to it, so it has to delete itself.
  // The deletion is deferred, which lets the accepted handler still read the choice.
  setAttribute(Qt::WA_DeleteOnClose);

  auto* intro = new QLabel(QStringLiteral("Eine CSV-Datei mit Höhe in cm und Inhalt in Litern je Zeile, mit „;“ oder "
                                          "„,“ getrennt. Zwischen den Zeilen wird linear gerechnet."),
                           this);
  intro->setWordWrap(true);
  file_ = new QLabel(this);
  file_->setObjectName(QStringLiteral("lbl_Datei"));
  file_->setWordWrap(true);
  // A path may contain characters that look like markup; as plain text it is shown literally.
  file_->setTextFormat(Qt::PlainText);
  problem_ = new QLabel(this);
  problem_->setObjectName(QStringLiteral("lbl_Fehler"));
  problem_->setWordWrap(true);
  problem_->setTextFormat(Qt::PlainText);
  problem_->hide();

  rows_ = new QTableWidget(0, 2, this);
  rows_->setObjectName(QStringLiteral("tbl_Herstellertabelle"));
  rows_->setAccessibleName(QStringLiteral("Zeilen der Peiltabelle"));
  rows_->setHorizontalHeaderLabels({QStringLiteral("Höhe [cm]"), QStringLiteral("Inhalt [l]")});
  rows_->verticalHeader()->hide();
  rows_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  rows_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Tab leaves the table for the buttons instead of walking through its cells.
  rows_->setTabKeyNavigation(false);

  QPushButton* choose = MakeButton(QStringLiteral("cmd_Datei"), QStringLiteral("&Datei wählen…"), this);
  use_ = MakeButton(QStringLiteral("cmd_Verwenden"), QStringLiteral("&Verwenden"), this);
  use_->setDefault(true);
  QPushButton* none = MakeButton(QStringLiteral("cmd_Keine"), QStringLiteral("&Keine Herstellertabelle"), this);
  none->setVisible(inUse.has_value());
  QPushButton* cancel = MakeButton(QStringLiteral("cmd_Abbrechen"), QStringLiteral("Abbrechen"), this);
  // chooser_ is looked up at the click, so it may be set after this connection. An empty path
  // means the file dialog was cancelled: the chart shown stays.
  connect(choose, &QPushButton::clicked, this, [this] {
    const QString path = chooser_();
    if (!path.isEmpty())
      Load(path);
  });
  connect(use_, &QPushButton::clicked, this, &QDialog::accept);
  connect(none, &QPushButton::clicked, this, [this] {
    // Emptied before accept(), because the accepted handler reads the choice during that call; an
    // empty one takes the main window back to the geometry.
    chart_.reset();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(choose);
  buttons->addStretch();
  buttons->addWidget(use_);
  buttons->addWidget(none);
  buttons->addWidget(cancel);
  auto* column = new QVBoxLayout(this);
  column->addWidget(intro);
  column->addWidget(file_);
  column->addWidget(problem_);
  column->addWidget(rows_, 1);
  column->addLayout(buttons);

  chooser_ = [this] {
    return QFileDialog::getOpenFileName(this, QStringLiteral("Peiltabelle des Herstellers wählen"), QString(),
                                        QStringLiteral("CSV-Dateien (*.csv *.txt);;Alle Dateien (*)"));
  };
  Show(chart_);
  PlaceOpeningWindow(*this, QSize(460, 480), std::nullopt);
  choose->setFocus();
}

// Reads a file into a new candidate. chart_ and the table change only after a successful read. The
// size is checked before the content is read, so an oversized file is not pulled into memory;
// exactly 1048576 bytes still pass.
void MakerChartDialog::Load(const QString& path)
{
  QFile file(path);
  QString reason;
  std::optional<chart::MakerChart> read;
  if (!file.open(QIODevice::ReadOnly))
    reason = QStringLiteral("die Datei lässt sich nicht lesen: ") + file.errorString();
  else if (file.size() > LargestChart)
    reason = QStringLiteral("die Datei ist größer als 1 MB und keine Peiltabelle");
  else {
    // Whether a chart came back decides success; the error text only supplies the message.
    chart::MakerChartRead parsed = chart::ReadMakerChart(file.readAll().toStdString());
    reason = QString::fromStdString(parsed.error);
    read = std::move(parsed.chart);
  }
  if (!read) {
    // What was shown before stays, and can still be used.
    problem_->setText(Quoted(path) + QStringLiteral(": ") + reason);
    problem_->show();
    return;
  }
  problem_->hide();
  // The rows' text is what the main window compares to tell charts apart: the same rows from
  // another file, with form, ends and count unchanged, keep the result on display.
  Show(MakerChartChoice{.file = path, .rows = MakerRowsText(*read), .chart = *read});
}

// Sets the candidate and everything that displays it together, so that table, file line and button
// agree.
void MakerChartDialog::Show(const std::optional<MakerChartChoice>& chart)
{
  chart_ = chart;
  file_->setText(chart ? chart->file : QStringLiteral("Noch keine Datei gewählt."));
  // Gives the reference below something to bind to when there is no chart; it must live as long as
  // rows does.
  const std::vector<chart::MakerRow> none;
  const std::vector<chart::MakerRow>& rows = chart ? chart->chart.rows : none;
  rows_->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i);
    // Column 0 takes the height, column 1 the litres. The unit goes only into the text for screen
    // readers: a height cell showing 80 is read as "80 cm".
    for (const auto& [column, value, unit] :
         {std::tuple{0, rows[i].height, " cm"}, std::tuple{1, rows[i].litres, " Liter"}}) {
      auto* cell = new QTableWidgetItem(QString::fromStdString(chart::WriteNumber(value, chart::Separator::Comma)));
      cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      cell->setData(Qt::AccessibleTextRole, cell->text() + QLatin1String(unit));
      rows_->setItem(row, column, cell);
    }
  }
  // Without a chart there is nothing to accept, and Enter does nothing either, since this is the
  // default button.
  use_->setEnabled(chart.has_value());
}

} // namespace pegulon
