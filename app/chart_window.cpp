// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/chart_window.h"

#include "app/module_loader.h"

#include "calc/number_text.h"
#include "chart/chart_pages.h"
#include "chart/chart_pdf.h"
#include "chart/chart_table_model.h"
#include "chart/chart_text.h"
#include "files/safe_write.h"
#include "printing/print_module.h"
#include "settings/window_geometry.h"
#include "surface/file_names.h"
#include "surface/message_box.h"
#include "surface/placement.h"
#include "surface/program_look.h"
#include "surface/save_notice.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace pegulon {

namespace {

// The text is both the entry in the combo box and the wording of the message about too many rows;
// the number is what the chart is computed with. Neither is derived from the other, so the two
// must be kept in agreement by hand.
struct Step {
  const char* text;
  double centimetres;
};
// The combo box is filled in this order, so its index is also the index into this array and the
// value of stepIndex_. Whoever inserts or reorders entries must adjust DefaultStep as well.
constexpr std::array<Step, 5> Steps{{{"0,1 cm", 0.1}, {"0,5 cm", 0.5}, {"1 cm", 1.0}, {"5 cm", 5.0}, {"10 cm", 10.0}}};
constexpr int DefaultStep = 2; // 1 cm

// What names the tank in a file name: its measures, its form and ends where
// they are not the usual, "1,6x3,75m-kloepper".
QString TankInFileName(const TankShape& tank)
{
  const QString d = QString::fromStdString(NumberToText(tank.diameter));
  QString name;
  // Two upright tanks with flat ends, 1.6 across and 3.75 long, become
  // "2-tanks-stehend-1,6x3,75m"; a single tank gets no count.
  if (tank.count > 1)
    name += QStringLiteral("%1-tanks-").arg(tank.count);
  // A sphere returns early with its diameter alone: ChangeKind keeps the length of the form shown
  // before, and that must not get into the name.
  if (tank.form == TankForm::Sphere)
    return name + QStringLiteral("kugel-%1m").arg(d);
  if (tank.form == TankForm::Upright)
    name += QStringLiteral("stehend-");
  name += QStringLiteral("%1x%2m").arg(d, QString::fromStdString(NumberToText(tank.length)));
  if (tank.ends.kind != EndKind::Flat)
    name += QLatin1Char('-') + QString::fromStdString(EndsName(tank.ends));
  return name;
}

QPushButton* MakeButton(const QString& name, const QString& text, QWidget* parent)
{
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

} // namespace

// Builds the controls without a chart: heading and rows are filled only by a successful Fill, so
// ShowTank or ShowMakerChart has to be called before the window is shown. Being a child of the
// main window it is deleted with it, while Qt::Window still makes it a top-level window.
ChartWindow::ChartWindow(QWidget* mainWindow) : QWidget(mainWindow, Qt::Window)
{
  setObjectName(QStringLiteral("ChartWindow"));
  // Closing deletes the object as well, so a closed window cannot be shown again; the next one is
  // built anew and starts with the default step.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Peiltabelle"));
  setAccessibleName(windowTitle());

  heading_ = new QLabel(this);
  heading_->setObjectName(QStringLiteral("lbl_Tank"));
  heading_->setWordWrap(true);
  heading_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  step_ = new QComboBox(this);
  step_->setObjectName(QStringLiteral("cmb_Schritt"));
  for (const Step& step : Steps)
    step_->addItem(QString::fromUtf8(step.text));
  step_->setCurrentIndex(DefaultStep);
  stepIndex_ = DefaultStep;
  step_->setAccessibleName(QStringLiteral("Schritt der Füllhöhe"));
  auto* stepCaption = new QLabel(QStringLiteral("&Schritt:"), this);
  stepCaption->setBuddy(step_);

  model_ = new chart::ChartTableModel(this);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("tbl_Peiltabelle"));
  table_->setAccessibleName(QStringLiteral("Peiltabelle"));
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setAlternatingRowColors(true);
  // Tab leaves the table for the next control instead of walking through thousands of cells.
  table_->setTabKeyNavigation(false);
  table_->verticalHeader()->hide();
  // Every row as high as the next and every column a third: nothing is
  // measured row by row, so thousands of rows open at once.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

  QPushButton* print = MakeButton(QStringLiteral("cmd_Drucken"), QStringLiteral("&Drucken…"), this);
  // Ctrl+P as a shortcut of the window's own: set on the button, it would
  // take the place of Alt+D.
  connect(new QShortcut(QKeySequence::Print, this), &QShortcut::activated, print, &QPushButton::click);
  QPushButton* pdf = MakeButton(QStringLiteral("cmd_PDF"), QStringLiteral("Als &PDF speichern…"), this);
  QPushButton* csv = MakeButton(QStringLiteral("cmd_CSV"), QStringLiteral("Als &CSV speichern…"), this);
  QPushButton* close = MakeButton(QStringLiteral("cmd_Schliessen"), QStringLiteral("Schl&ießen"), this);
  connect(print, &QPushButton::clicked, this, &ChartWindow::Print);
  connect(pdf, &QPushButton::clicked, this, &ChartWindow::SavePdf);
  connect(csv, &QPushButton::clicked, this, &ChartWindow::SaveCsv);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  // activated is emitted for a choice of the user only, not for setCurrentIndex, so StepChosen can
  // put the old entry back without being called again.
  connect(step_, &QComboBox::activated, this, &ChartWindow::StepChosen);

  auto* stepRow = new QHBoxLayout;
  stepRow->addWidget(stepCaption);
  stepRow->addWidget(step_);
  stepRow->addStretch();
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {print, pdf, csv})
    buttons->addWidget(button);
  buttons->addStretch();
  buttons->addWidget(close);
  notice_ = new SaveNotice(this);
  auto* column = new QVBoxLayout(this);
  column->addWidget(heading_);
  column->addLayout(stepRow);
  column->addWidget(table_, 1);
  column->addLayout(buttons);
  column->addWidget(notice_);

  // The stored geometry is looked up by the object name, which therefore has to be set before this
  // point.
  PlaceOpeningWindow(*this, QSize(520, 600), StoredWindowGeometry(objectName()));
  table_->setFocus();
}

// Where the main window ends with this one open.
ChartWindow::~ChartWindow()
{
  // After an ordinary close the window is already hidden and closeEvent has stored its place. A
  // window deleted before it was ever shown, as OpenDipChart does when there is no chart, stores
  // nothing.
  if (isVisible())
    StoreWindowGeometry(objectName(), normalGeometry());
}

// Passing no maker means that a success also replaces a maker's chart shown until now.
std::optional<QString> ChartWindow::ShowTank(const TankShape& tank)
{
  return Fill(tank, std::nullopt, Steps[static_cast<std::size_t>(stepIndex_)].centimetres);
}

// The shape carries nothing but the count; Fill skips its check of the measures when there is a
// maker's chart.
std::optional<QString> ChartWindow::ShowMakerChart(const QString& file, const chart::MakerChart& chart, int count)
{
  return Fill(TankShape{.count = count}, Maker{.file = file, .chart = chart},
              Steps[static_cast<std::size_t>(stepIndex_)].centimetres);
}

// Takes diameter and length from the last chart that succeeded, not from the main window's fields.
// While a maker's chart is shown, tank_ holds only its count, so there are no measures to reuse
// then.
void ChartWindow::ChangeKind(TankForm form, const TankEnds& ends, int count)
{
  TankShape tank = tank_;
  tank.form = form;
  tank.ends = ends;
  tank.count = count;
  if (const std::optional<QString> problem = ShowTank(tank)) {
    ShowMessage(this, *problem);
    close();
  }
}

// Returns nothing on success and the message otherwise. The chart is made in a local variable and
// the members change only after it has succeeded, which is how a refusal leaves table, heading and
// file name as they were.
std::optional<QString> ChartWindow::Fill(const TankShape& tank, const std::optional<Maker>& maker, double step)
{
  // Serves the check of the measures and a failed computation alike. The check is written as !(x >
  // 0.0) so that NaN is refused together with zero and negative values; a sphere needs no length.
  const QString cannot =
      QStringLiteral("Mit diesen Werten lässt sich keine Peiltabelle berechnen ! Bitte erneut eingeben !");
  // A tank of no size would have a chart of one row of nothing.
  if (!maker && (!(tank.diameter > 0.0) || (tank.form != TankForm::Sphere && !(tank.length > 0.0))))
    return cannot;
  chart::DipChart made =
      maker ? chart::MakeDipChart(chart::MakerSource(maker->chart, tank.count), step) : chart::MakeDipChart(tank, step);
  switch (made.problem) {
  case chart::ChartProblem::TooManyRows:
    // Names the step by stepIndex_, not by the parameter, so a caller trying another step must set
    // stepIndex_ before calling.
    return QStringLiteral("Mit einem Schritt von %1 hätte die Peiltabelle mehr als %2 Zeilen ! Bitte einen "
                          "größeren Schritt wählen !")
        .arg(QString::fromUtf8(Steps[static_cast<std::size_t>(stepIndex_)].text))
        .arg(static_cast<long>(chart::MaxChartRows));
  case chart::ChartProblem::CannotCompute:
    return cannot;
  case chart::ChartProblem::None:
    break;
  }
  // StepChosen passes tank_ and maker_ themselves as the arguments, so the members must not be
  // cleared or changed before this point.
  tank_ = tank;
  maker_ = maker;
  described_ = maker ? chart::DescribeMakerChart(QFileInfo(maker->file).fileName().toStdString(), tank.count)
                     : chart::DescribeTank(tank, chart::Separator::Comma);
  heading_->setText(QString::fromStdString(chart::HeadingLine(described_)));
  model_->SetChart(std::move(made), chart::ChartStyle{});
  return std::nullopt;
}

// A step with too many rows is refused and the table stays as it was.
void ChartWindow::StepChosen(int index)
{
  // The new index is set first because the message in Fill reads it. Going from 1 cm (index 2) to
  // 0,1 cm (index 0) with too many rows, the message names 0,1 cm, then index and combo box return
  // to 2 before it is shown.
  const int previous = stepIndex_;
  stepIndex_ = index;
  if (const std::optional<QString> problem =
          Fill(tank_, maker_, Steps[static_cast<std::size_t>(stepIndex_)].centimetres)) {
    stepIndex_ = previous;
    step_->setCurrentIndex(previous);
    ShowMessage(this, *problem);
  }
}

// Draws the chart the table holds instead of computing it again, so paper and window agree.
bool ChartWindow::PrintTo(QPagedPaintDevice& pages) const
{
  return chart::PaintChartPages(pages, model_->Chart(), described_, model_->Style());
}

void ChartWindow::Print()
{
  QString missing;
  auto* printing = LoadModuleOf<PrintModule>(QStringLiteral("pegulon-print"), missing);
  if (!printing)
    return ShowMessage(this, missing);
  const PrintOutcome printed =
      printing->Print(this, QStringLiteral("Peiltabelle drucken"), QStringLiteral("Peiltabelle"),
                      [this](QPagedPaintDevice& pages) { return PrintTo(pages); });
  // Only a failure is reported; any other outcome ends without a message.
  if (printed == PrintOutcome::Failed)
    ShowMessage(this, QStringLiteral("Die Peiltabelle ließ sich nicht drucken ! Der Drucker nimmt keine Seiten an."));
}

void ChartWindow::SavePdf()
{
  const QString path = ChooseFile(QStringLiteral("Peiltabelle als PDF speichern"), SuggestedName(QStringLiteral("pdf")),
                                  QStringLiteral("PDF-Dateien (*.pdf)"));
  if (path.isEmpty())
    return;
  // The whole document is made in memory before Save touches the file, so pages that cannot be
  // drawn leave an existing file alone.
  const std::optional<std::string> document = chart::ChartPdfDocument(model_->Chart(), described_, model_->Style());
  if (!document) {
    ShowMessage(this, QStringLiteral("Die Seiten der Peiltabelle ließen sich nicht zeichnen !"));
    return;
  }
  Save(QStringLiteral("PDF"), path, QByteArray::fromStdString(*document));
}

void ChartWindow::SaveCsv()
{
  const QString path = ChooseFile(QStringLiteral("Peiltabelle als CSV speichern"), SuggestedName(QStringLiteral("csv")),
                                  QStringLiteral("CSV-Dateien (*.csv)"));
  if (path.isEmpty())
    return;
  Save(QStringLiteral("CSV"), path,
       QByteArray::fromStdString(chart::ChartAsCsv(model_->Chart(), chart::Separator::Comma)));
}

QString ChartWindow::SuggestedName(const QString& suffix) const
{
  // A maker's chart by the name of its file.
  QString subject = maker_ ? QFileInfo(maker_->file).completeBaseName() : TankInFileName(tank_);
  // The count follows the file's name here, whereas TankInFileName puts it in front: "dip.csv"
  // with three tanks gives "dip-3-tanks".
  if (maker_ && tank_.count > 1)
    subject += QStringLiteral("-%1-tanks").arg(tank_.count);
  return SuggestedFileName(QStringLiteral("peiltabelle"), subject, QDate::currentDate(), suffix);
}

// Qt's own dialog, in the program's colours, whatever the desktop offers.
QString ChartWindow::ChooseFile(const QString& caption, const QString& name, const QString& filter)
{
  QFileDialog dialog(this, caption, QDir::home().filePath(name), filter);
  dialog.setObjectName(QStringLiteral("Speichern"));
  UseWindowFont(dialog);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The ending comes from the suggested name, so "tank" typed without one is saved as "tank.pdf"
  // or "tank.csv".
  dialog.setDefaultSuffix(QFileInfo(name).suffix());
  // An empty path stands for a cancelled dialog; both callers then stop without a message.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().constFirst();
}

// An existing file is replaced whole or kept as it was; a device or pipe
// chosen in the dialog is left alone.
void ChartWindow::Save(const QString& what, const QString& path, const QByteArray& bytes)
{
  // The size is passed explicitly because a PDF may contain zero bytes. The view borrows the
  // bytes, which the caller keeps alive during the call.
  const WriteOutcome outcome = WriteFileSafely(
      QFile::encodeName(path).toStdString(),
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), NonRegularTarget::Refuse);
  // One arg call with all three texts replaces them in a single pass, so a "%1" within the path is
  // not taken for a placeholder.
  if (!outcome.written)
    return ShowMessage(this, QStringLiteral("Die Peiltabelle ließ sich nicht als %1 speichern: %2.\n(%3)")
                                 .arg(what, QString::fromStdString(outcome.reason), path));
  notice_->Saved(path);
}

// Closed while it has the keyboard, the window hands it back to the main
// window once it is gone; without a window manager nothing else would.
void ChartWindow::closeEvent(QCloseEvent* event)
{
  // normalGeometry is the size before maximizing, so a maximized window does not store the whole
  // screen as its normal size.
  StoreWindowGeometry(objectName(), normalGeometry());
  QWidget* main = parentWidget();
  // If neither window is active the user is working elsewhere, and the main window must not pull
  // the keyboard away.
  if (main && main->isVisible() && (isActiveWindow() || QApplication::activeWindow() == main)) {
    // Before this window goes, so that the X server moves the keyboard too;
    // and once more after it, for platforms that drop it on the way.
    main->activateWindow();
    // The lambda captures main and not this, which may be deleted by the time it runs; with main
    // as context the call is dropped if main goes first.
    QTimer::singleShot(0, main, [main] { main->activateWindow(); });
  }
  QWidget::closeEvent(event);
}

void ChartWindow::keyPressEvent(QKeyEvent* event)
{
  // Goes through close() so that closeEvent stores the geometry and hands back the keyboard.
  // Escape arrives here only if the focused control has not used it itself.
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

} // namespace pegulon
