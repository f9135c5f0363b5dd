// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/tankbuch_window.h"

#include "calc/number_text.h"
#include "settings/window_geometry.h"
#include "surface/file_names.h"
#include "surface/message_box.h"
#include "surface/placement.h"
#include "surface/program_look.h"
#include "surface/save_notice.h"
#include "tankbuch/book_import.h"
#include "tankbuch/calibration_report.h"
#include "tankbuch/entry_checks.h"
#include "tankbuch/forecast_text.h"
#include "tankbuch/report_numbers.h"
#include "tankbuch/tank_content.h"
#include "tankbuch/tankbuch.h"
#include "tankbuch/time_text.h"
#include "tankbuch_window/calibration_dialog.h"
#include "tankbuch_window/content_plot.h"
#include "tankbuch_window/entry_questions.h"
#include "tankbuch_window/entry_row.h"
#include "tankbuch_window/entry_table_model.h"
#include "tankbuch_window/form_controls.h"
#include "tankbuch_window/now_panel.h"
#include "tankbuch_window/number_cells.h"
#include "tankbuch_window/seasons_table.h"
#include "tankbuch_window/shown_log.h"
#include "tankbuch_window/span_choice.h"
#include "tankbuch_window/tank_dialog.h"
#include "tankbuch_window/tank_picker.h"
#include "text/outside_text.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace pegulon {

namespace {

constexpr int WatchMilliseconds = 1000;
constexpr int MinimumRowsInView = 5;
constexpr qint64 LargestImport = 64 * 1024 * 1024; // far beyond a century of hourly readings

QString NotANumber(const QString& what, const QString& text)
{
  // The typed text fills %1 and the field's name %2, the reverse of the parameter order. Both go
  // into one arg call, which replaces in a single pass, so a typed "%2" is shown as it stands.
  return QStringLiteral("„%1“ ist keine gültige Zahl für %2 ! Bitte erneut eingeben !").arg(text, what);
}

std::optional<double> Number(const QString& text) { return TypedNumber(text); }

// The entries' table. Fitted before it is shown, Qt would measure the
// oldest rows (a page read with its look-back, never seen first); the
// newest page is measured instead, the rows the window opens on.
class EntryTable : public QTableView {
public:
  using QTableView::QTableView;

protected:
  int sizeHintForColumn(int column) const override
  {
    if (isVisible() || !model())
      return QTableView::sizeHintForColumn(column);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int rows = model()->rowCount();
    int hint = 0;
    for (int row = std::max(0, rows - EntryPages::PageRows); row < rows; ++row) {
      const QModelIndex index = model()->index(row, column);
      hint = std::max(hint, itemDelegateForIndex(index)->sizeHint(option, index).width() + (showGrid() ? 1 : 0));
    }
    return hint;
  }
};

} // namespace

TankbuchWindow::TankbuchWindow(QWidget* mainWindow, TankSource fieldsTank)
    : TankbuchView(mainWindow, Qt::Window), fieldsTank_(std::move(fieldsTank))
{
  setObjectName(QStringLiteral("TankbuchWindow"));
  // Closing destroys the window, so work left for after the close may not rest on this object;
  // closeEvent hangs its timer on the main window for that reason.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Tankbuch"));
  setAccessibleName(windowTitle());
  // Must exist before CreateControls, which connects buttons and shortcuts to it.
  undo_ = new QUndoStack(this);
  CreateControls();
  watch_ = new QTimer(this);
  watch_->setInterval(WatchMilliseconds);
  connect(watch_, &QTimer::timeout, this, &TankbuchWindow::RefreshIfChanged);
  PlaceOpeningWindow(*this, QSize(900, 720), StoredWindowGeometry(objectName()));
}

// Where the main window ends with this one open.
TankbuchWindow::~TankbuchWindow()
{
  // A window closed in the ordinary way is hidden by now and closeEvent has stored its place; this
  // is for one destroyed while still on the screen.
  if (isVisible())
    StoreWindowGeometry(objectName(), normalGeometry());
}

void TankbuchWindow::CreateControls()
{
  now_ = new NowPanel(this);
  heading_ = new QLabel(this);
  heading_->setObjectName(QStringLiteral("lbl_Tank"));
  heading_->setWordWrap(true);
  forecast_ = new QLabel(this);
  forecast_->setObjectName(QStringLiteral("lbl_Prognose"));
  forecast_->setWordWrap(true);
  QFont bold = forecast_->font();
  bold.setBold(true);
  forecast_->setFont(bold);
  // A stop for the keyboard, so that a screen reader reads it on Tab.
  forecast_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  forecast_->setFocusPolicy(Qt::StrongFocus);
  consumption_ = new QLabel(this);
  consumption_->setObjectName(QStringLiteral("lbl_Verbrauch"));
  consumption_->setWordWrap(true);
  deliveryCheck_ = new QLabel(this);
  deliveryCheck_->setObjectName(QStringLiteral("lbl_Lieferungsprobe"));
  deliveryCheck_->setWordWrap(true);
  deliveryCheck_->hide();

  shown_ = new ShownLog(this);
  connect(shown_, &ShownLog::WalkDone, this, &TankbuchWindow::ShowWalked);
  connect(shown_, &ShownLog::Outdated, this, &TankbuchWindow::Reload, Qt::QueuedConnection);
  model_ = new EntryTableModel(this);
  model_->SetEditor([this](const EntryKey& key, int column, const QString& text) { return Edit(key, column, text); });
  table_ = new EntryTable(this);
  table_->setObjectName(QStringLiteral("tbl_Tankbuch"));
  table_->setAccessibleName(QStringLiteral("Einträge im Tankbuch"));
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
  table_->setAlternatingRowColors(true);
  table_->setTabKeyNavigation(false);
  table_->verticalHeader()->hide();
  // Every row as high as the next: nothing is measured row by row, so ten
  // years of hourly readings open at once.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  // The columns are fitted to a page of rows, not to Qt's thousand: each
  // row measured is a row read and laid out.
  table_->verticalHeader()->setResizeContentsPrecision(EntryPages::PageRows);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->horizontalHeader()->setTextElideMode(Qt::ElideNone);
  FitColumns();

  plot_ = new ContentPlot(this);
  seasons_ = new SeasonsTable(this);

  entry_ = new EntryRow(this);
  litres_ = MakeField(QStringLiteral("txt_Lieferung"), QStringLiteral("Gelieferte Liter"), this);
  price_ = MakeField(QStringLiteral("txt_Preis"), QStringLiteral("Preis in Euro je 100 Liter"), this);

  QPushButton* delivery = MakeButton(QStringLiteral("cmd_Lieferung"), QStringLiteral("Lieferung &eintragen"), this);
  QPushButton* remove = MakeButton(QStringLiteral("cmd_Loeschen"), QStringLiteral("Lö&schen"), this);
  QPushButton* undo = MakeButton(QStringLiteral("cmd_Rueckgaengig"), QStringLiteral("&Rückgängig"), this);
  QPushButton* redo = MakeButton(QStringLiteral("cmd_Wiederholen"), QStringLiteral("&Wiederholen"), this);
  QPushButton* exportCsv = MakeButton(QStringLiteral("cmd_Export"), QStringLiteral("Als &CSV speichern…"), this);
  QPushButton* importCsv = MakeButton(QStringLiteral("cmd_Import"), QStringLiteral("CSV e&inlesen…"), this);
  QPushButton* close = MakeButton(QStringLiteral("cmd_Schliessen"), QStringLiteral("Schließen"), this);
  undo->setEnabled(false);
  redo->setEnabled(false);
  connect(undo_, &QUndoStack::canUndoChanged, undo, &QWidget::setEnabled);
  connect(undo_, &QUndoStack::canRedoChanged, redo, &QWidget::setEnabled);
  connect(entry_, &EntryRow::ReadingRequested, this, &TankbuchWindow::AddReading);
  // Return in the time or note enters what was typed: a delivery where only its litres are.
  connect(entry_, &EntryRow::EnterPressed, this, [this] {
    if (entry_->HeightField()->text().trimmed().isEmpty() && !litres_->text().trimmed().isEmpty())
      AddDelivery();
    else
      AddReading();
  });
  connect(litres_, &QLineEdit::returnPressed, this, &TankbuchWindow::AddDelivery);
  connect(price_, &QLineEdit::returnPressed, this, &TankbuchWindow::AddDelivery);
  connect(delivery, &QPushButton::clicked, this, &TankbuchWindow::AddDelivery);
  connect(remove, &QPushButton::clicked, this, &TankbuchWindow::DeleteSelected);
  connect(undo, &QPushButton::clicked, undo_, &QUndoStack::undo);
  connect(redo, &QPushButton::clicked, undo_, &QUndoStack::redo);
  connect(exportCsv, &QPushButton::clicked, this, &TankbuchWindow::ExportCsv);
  connect(importCsv, &QPushButton::clicked, this, &TankbuchWindow::ImportCsv);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  // Undo and redo store at once; the table follows.
  connect(undo_, &QUndoStack::indexChanged, this, [this] { QTimer::singleShot(0, this, &TankbuchWindow::Reload); });

  QAction* undoKey = undo_->createUndoAction(this);
  undoKey->setShortcut(QKeySequence::Undo);
  QAction* redoKey = undo_->createRedoAction(this);
  redoKey->setShortcut(QKeySequence::Redo);
  auto* deleteKey = new QAction(this);
  deleteKey->setShortcut(QKeySequence::Delete);
  connect(deleteKey, &QAction::triggered, this, &TankbuchWindow::DeleteSelected);
  table_->addAction(deleteKey); // only where the rows are: Delete in a field deletes a character
  deleteKey->setShortcutContext(Qt::WidgetShortcut);
  addActions({undoKey, redoKey});

  auto* deliveryRow = new QHBoxLayout;
  deliveryRow->addWidget(Caption(QStringLiteral("&Liter:"), litres_, this));
  deliveryRow->addWidget(litres_);
  deliveryRow->addWidget(Caption(QStringLiteral("&Preis je 100 l:"), price_, this));
  deliveryRow->addWidget(price_);
  deliveryRow->addStretch();
  deliveryRow->addWidget(delivery);
  // The log's own matters above it, the entries' below: the rows stay
  // narrow enough for a small screen at scale 2.
  picker_ = new TankPicker(this);
  connect(picker_, &TankPicker::TankChosen, this, &TankbuchWindow::ShowTank);
  connect(picker_, &TankPicker::NewRequested, this, &TankbuchWindow::NewTank);
  connect(picker_, &TankPicker::ChangeRequested, this, &TankbuchWindow::ChangeTank);
  connect(picker_, &TankPicker::DeleteRequested, this, &TankbuchWindow::DeleteTank);
  connect(picker_, &TankPicker::CalibrateRequested, this, &TankbuchWindow::CalibrateFromDeliveries);
  tankRow_ = new QHBoxLayout;
  tankRow_->addWidget(picker_);
  tankRow_->addStretch();
  for (QPushButton* button : {exportCsv, importCsv})
    tankRow_->addWidget(button);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {remove, undo, redo})
    buttons->addWidget(button);
  notice_ = new SaveNotice(this);
  buttons->addWidget(notice_, 1);
  buttons->addWidget(close);

  auto* column = new QVBoxLayout(this);
  // Close enough to fit a screen of 640 × 512 logical pixels (1280 × 1024
  // at scale 2) with room to spare.
  column->setSpacing(4);
  column->setContentsMargins(8, 8, 8, 8);
  column->addLayout(tankRow_);
  column->addWidget(now_);
  column->addWidget(forecast_);
  column->addWidget(heading_);
  column->addWidget(deliveryCheck_);
  // The entries, the plot and the seasons share what height there is, as
  // the owner last divided it; five entries stay in view at any size.
  parts_ = new QSplitter(Qt::Vertical, this);
  parts_->setObjectName(QStringLiteral("spl_Teile"));
  parts_->setChildrenCollapsible(false);
  // The plot and the seasons as tabs beside each other: on a small screen
  // each has the height the entries leave.
  views_ = new QTabWidget(this);
  views_->setObjectName(QStringLiteral("tab_Ansichten"));
  views_->addTab(plot_, QStringLiteral("&Verlauf"));
  auto* span = new SpanChoice(plot_, objectName(), views_);
  views_->setCornerWidget(span, Qt::TopRightCorner);
  connect(views_, &QTabWidget::currentChanged, span,
          [this, span] { span->setVisible(views_->currentWidget() == plot_); });
  // The consumption of the last days with the seasons' below it.
  auto* use = new QWidget(this);
  auto* useColumn = new QVBoxLayout(use);
  useColumn->setContentsMargins(4, 4, 4, 4);
  useColumn->addWidget(consumption_);
  useColumn->addWidget(seasons_, 1);
  views_->addTab(use, QStringLiteral("&Heizperioden und Verbrauch"));
  parts_->addWidget(table_);
  parts_->addWidget(views_);
  table_->setMinimumHeight(table_->horizontalHeader()->sizeHint().height() +
                           MinimumRowsInView * table_->verticalHeader()->defaultSectionSize() +
                           2 * table_->frameWidth() +
                           table_->horizontalScrollBar()->sizeHint().height()); // a narrow window scrolls sideways
  plot_->setMinimumHeight(4 * fontMetrics().height());
  seasons_->setMinimumHeight(3 * fontMetrics().height());
  parts_->setStretchFactor(0, 2);
  parts_->setStretchFactor(1, 3);
  if (const QList<int> stored = StoredSplit(objectName() + QStringLiteral(".Teilung")); stored.size() == 2)
    parts_->setSizes(stored);
  if (const QList<int> tab = StoredSplit(objectName() + QStringLiteral(".Ansicht")); tab.size() == 1)
    views_->setCurrentIndex(tab.front());
  span->setVisible(views_->currentWidget() == plot_);
  column->addWidget(parts_, 1);
  column->addWidget(entry_);
  column->addLayout(deliveryRow);
  column->addLayout(buttons);

  setTabOrder(now_->Headline(), forecast_);
  setTabOrder(forecast_, table_);
  setTabOrder(table_, views_);
  setTabOrder(views_, entry_->HeightField());
  setTabOrder(entry_->ReadingButton(), litres_);
  setTabOrder(litres_, price_);
  setTabOrder(price_, delivery);
  setTabOrder(delivery, remove);
  setTabOrder(redo, close);
}

std::optional<QString> TankbuchWindow::Open(const std::string& path)
{
  path_ = path;
  // Looking makes no file: with none yet, the window offers a tank, and the
  // file is made when the owner saves one.
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::path(path), error) && !error) {
    QTimer::singleShot(0, this, &TankbuchWindow::NewTank);
    Reload();
    watch_->start();
    return std::nullopt;
  }
  // Looking at the log moves no file: one that is damaged or no Tankbuch is
  // put aside only when the owner asks for a new one in its place. Every
  // page is checked only once the window is drawn (a tenth of a second for
  // ten years of hourly readings): until then what is shown is read, and a
  // damaged page makes that read fail.
  OpenOutcome opened = Tankbuch::Open(path, Tankbuch::Use::WholeLogCheckedLater, Tankbuch::Unfit::Refuse);
  const bool checkedLater = opened.book != nullptr;
  if (!opened.book && opened.unfit &&
      AskBeforeGoingOn(
          this,
          QString::fromStdString(opened.error) +
              QStringLiteral(" Soll sie unverändert beiseitegelegt und ein neues Tankbuch angelegt werden?"),
          QStringLiteral("Neues Tankbuch"), QStringLiteral("Zurück")))
    opened = Tankbuch::Open(path, Tankbuch::Use::WholeLog, Tankbuch::Unfit::SetAside);
  if (!opened.book)
    return QString::fromStdString(opened.error);
  checkPending_ = checkedLater;
  return ShowOpened(std::move(opened));
}

std::optional<QString> TankbuchWindow::ShowOpened(OpenOutcome opened)
{
  book_ = std::move(opened.book);
  const QString notice = QString::fromStdString(opened.notice);

  const Fetched<std::vector<TankRecord>> tanks = book_->Tanks();
  if (!tanks)
    return QString::fromStdString(tanks.error);
  if (tanks.value->empty()) {
    // A new Tankbuch offers the main window's tank once the window is up,
    // after what became of a file put aside.
    QTimer::singleShot(0, this, [this, notice] {
      if (!notice.isEmpty())
        ShowMessage(this, notice);
      NewTank();
    });
    Reload();
  } else {
    Tell(notice);
    ShowTank(tanks.value->front().name);
  }
  watch_->start();
  return std::nullopt;
}

void TankbuchWindow::ShowTank(const std::string& name)
{
  const Fetched<TankRecord> tank = book_->FindTank(name);
  if (!tank)
    return Tell(QString::fromStdString(tank.error));
  UseTank(&*tank.value);
  Reload();
}

// Undo stays with the tank it was done on.
void TankbuchWindow::UseTank(const TankRecord* tank)
{
  if (tank && changes_ && tank->id == tankId_) {
    tankName_ = tank->name;
    return;
  }
  // Undo and the last delivery's check stay with the tank they were of.
  undo_->clear();
  deliveryCheck_->hide();
  changes_.reset();
  tankName_.clear();
  tankId_ = 0;
  if (!tank)
    return;
  tankName_ = tank->name;
  tankId_ = tank->id;
  changes_ = std::make_unique<EntryChanges>(*book_, tank->id, [this](const QString& error) { Tell(error); });
}

// Before a change: what another program changed is read first, and what was
// typed for a tank that is gone, or no longer the one shown, is not stored.
// A question answered in the meantime was about the tank asked of.
bool TankbuchWindow::StillShown(std::optional<std::int64_t> askedOf)
{
  const std::int64_t before = askedOf.value_or(tankId_);
  RefreshIfChanged();
  if (!changes_) {
    Tell(QStringLiteral("Noch kein Tank im Tankbuch: bitte zuerst mit „Tank…“ und „Neuer Tank…“ einen anlegen."));
    return false;
  }
  if (tankId_ != before) {
    Tell(QStringLiteral("Das Tankbuch zeigt jetzt den Tank „%1“. Nichts wurde eingetragen: bitte prüfen und noch "
                        "einmal eintragen.")
             .arg(QString::fromStdString(tankName_)));
    return false;
  }
  return true;
}

// A failed read gives an empty list, as a Tankbuch without tanks does; the error text is not
// passed on here.
std::vector<std::string> TankbuchWindow::TankNames()
{
  std::vector<std::string> names;
  if (const Fetched<std::vector<TankRecord>> tanks = book_->Tanks())
    for (const TankRecord& tank : *tanks.value)
      names.push_back(tank.name);
  return names;
}

void TankbuchWindow::NewTank()
{
  const std::vector<std::string> names = book_ ? TankNames() : std::vector<std::string>{};
  const FieldsTank fields = fieldsTank_ ? fieldsTank_() : FieldsTank{};
  const TankInput shown{.name = names.empty() ? "Tank" : "",
                        .shape = fields.shape,
                        .reserveLitres = std::nullopt,
                        .energyKwhPerLitre = std::nullopt,
                        .forecast = {},
                        .chart = fields.chart};
  TankDialog dialog(this, shown, true, names, ChartChooser());
  SaveTankFrom(dialog);
}

void TankbuchWindow::ChangeTank()
{
  if (!StillShown())
    return;
  const TankRecord& tank = loaded_.log.tank;
  const TankInput shown{.name = tank.name,
                        .shape = tank.shape,
                        .reserveLitres = tank.reserveLitres,
                        .energyKwhPerLitre = tank.energyKwhPerLitre,
                        .forecast = tank.forecast,
                        .chart = tank.chart};
  TankDialog dialog(this, shown, false, {}, ChartChooser());
  SaveTankFrom(dialog);
}

// Stored first, as an entry is: only what the store took can be undone.
void TankbuchWindow::CalibrateFromDeliveries()
{
  if (!changes_)
    return;
  // Judged on what the file holds now, whatever a sensor added since.
  Reload();
  // Every reading, for as long as the dialog is open.
  const Fetched<LoadedLog> whole = LoadDerived(*book_, tankName_, NowUtc());
  if (!whole)
    return Tell(QString::fromStdString(whole.error));
  const Calibration calibration = Calibrate(whole.value->log, whole.value->derived);
  CalibrationDialog dialog(this, whole.value->log, calibration);
  PlaceOpeningWindow(dialog, dialog.sizeHint(), StoredWindowGeometry(dialog.objectName()));
  const bool accepted = dialog.exec() == QDialog::Accepted;
  StoreWindowGeometry(dialog.objectName(), dialog.normalGeometry());
  if (!accepted)
    return;
  const Saved saved = book_->ApplyCalibration(loaded_.log.tank, calibration.shape, calibration.chart, NowUtc());
  if (!saved.saved)
    return Tell(QString::fromStdString(saved.error));
  undo_->push(
      new CalibrationCommand(*book_, loaded_.log.tank, calibration, [this](const QString& error) { Tell(error); }));
  Reload();
}

void TankbuchWindow::SaveTankFrom(TankDialog& dialog)
{
  PlaceOpeningWindow(dialog, dialog.sizeHint(), StoredWindowGeometry(dialog.objectName()));
  const bool accepted = dialog.exec() == QDialog::Accepted;
  StoreWindowGeometry(dialog.objectName(), dialog.normalGeometry());
  if (!accepted)
    return;
  if (!book_) {
    // The first tank makes the file.
    OpenOutcome opened = Tankbuch::Open(path_, Tankbuch::Use::WholeLog, Tankbuch::Unfit::Refuse);
    if (!opened.book)
      return Tell(QString::fromStdString(opened.error));
    book_ = std::move(opened.book);
  }
  const Saved saved = book_->SaveTank(dialog.Input());
  if (!saved.saved)
    return Tell(QString::fromStdString(saved.error));
  // A change of measures is not undone with the entries: the table starts afresh.
  UseTank(nullptr);
  ShowTank(dialog.Input().name);
}

void TankbuchWindow::DeleteTank()
{
  if (!StillShown())
    return;
  const int entries = model_->rowCount();
  const QString name = QString::fromStdString(tankName_);
  const std::int64_t asked = tankId_;
  if (!AskBeforeGoingOn(this, DeleteTankQuestion(name, entries), QStringLiteral("Tank löschen"),
                        QStringLiteral("Zurück")) ||
      !StillShown(asked))
    return;
  const TankDeleted deleted = DeleteTankKeepingEntries(*book_, tankName_, NowUtc());
  if (!deleted.deleted)
    return Tell(QString::fromStdString(deleted.error));
  UseTank(nullptr);
  Tell(TankDeletedText(name, entries, QString::fromStdString(deleted.csvPath)));
  Reload();
}

QString TankbuchWindow::FileStamp() const
{
  QString stamp;
  for (const char* suffix : {"", "-wal"}) {
    const QFileInfo file(QString::fromStdString(path_) + QLatin1String(suffix));
    stamp += QStringLiteral("%1/%2;").arg(file.size()).arg(file.lastModified().toMSecsSinceEpoch());
  }
  return stamp;
}

void TankbuchWindow::RefreshIfChanged()
{
  if (!book_ && !path_.empty() && QFileInfo::exists(QString::fromStdString(path_))) {
    // Another program made the file: followed from now on. A file it is
    // still writing is tried again at the next look.
    OpenOutcome opened = Tankbuch::Open(path_, Tankbuch::Use::WholeLog, Tankbuch::Unfit::Refuse);
    if (!opened.book)
      return;
    book_ = std::move(opened.book);
    stamp_.clear();
  }
  if (book_ && FileStamp() != stamp_)
    Reload();
}

void TankbuchWindow::Reload()
{
  if (!book_) {
    // No file yet: nothing to read, and no tank to show.
    UseTank(nullptr);
    picker_->SetTanks({}, {});
    ShowNoTank();
    return;
  }
  stamp_ = FileStamp();
  const Fetched<std::vector<TankRecord>> tanks = book_->Tanks();
  if (!tanks) {
    forecast_->setText(QString::fromStdString(tanks.error));
    return;
  }
  const auto shown = std::find_if(tanks.value->begin(), tanks.value->end(),
                                  [this](const TankRecord& tank) { return changes_ && tank.id == tankId_; });
  if (shown != tanks.value->end()) {
    UseTank(&*shown);
  } else {
    // Gone, or none yet: the first tank there is, as when the window opens.
    if (changes_)
      Tell(QStringLiteral("Der Tank „%1“ ist nicht mehr im Tankbuch: ein anderes Programm hat ihn gelöscht.")
               .arg(QString::fromStdString(tankName_)));
    UseTank(tanks.value->empty() ? nullptr : &tanks.value->front());
  }
  std::vector<std::string> names;
  for (const TankRecord& tank : *tanks.value)
    names.push_back(tank.name);
  picker_->SetTanks(names, tankName_);
  if (!changes_)
    return ShowNoTank();
  const QModelIndex current = table_->currentIndex();
  const std::optional<EntryKey> kept =
      current.isValid() ? std::optional<EntryKey>(model_->KeyAt(current.row())) : std::nullopt;
  // A tank just opened shows its newest rows first, the rest once drawn.
  const bool opened = loadedTankId_ != tankId_;
  const std::string failed = shown_->Read(*book_, tankName_, NowUtc(), opened);
  if (!failed.empty()) {
    // Told in the window, not in a box: the file is read again every second.
    forecast_->setText(QString::fromStdString(failed));
    return;
  }
  loaded_ = shown_->Newest();
  const int rowsBefore = model_->rowCount();
  const bool atNewest =
      rowsBefore == 0 || table_->viewport()->rect().intersects(table_->visualRect(model_->index(rowsBefore - 1, 0)));
  if (shown_->Grew()) {
    model_->Grown();
  } else {
    model_->SetPages(&shown_->Pages());
    // Its page is read again, so that the entry is found where it stayed.
    if (current.isValid())
      model_->KeyAt(current.row());
  }
  if (model_->rowCount() != rowsBefore)
    FitColumns();
  // In a window already drawn, as when another tank is chosen, they come
  // right after.
  olderPending_ = shown_->Pages().Partial() && !drawn_;
  if (shown_->Pages().Partial() && drawn_)
    QTimer::singleShot(0, this, &TankbuchWindow::ShowOlderRows);
  if (kept && !shown_->Grew()) {
    const int row = model_->RowOf(*kept);
    if (row >= 0)
      table_->setCurrentIndex(model_->index(row, current.column()));
  }
  // A tank opens on its newest entry, an entry made stays in view, and the
  // newest stays in view as others come in.
  if (loadedTankId_ != tankId_ || (atNewest && !madeEntry_)) {
    ShowNewest();
  } else if (madeEntry_) {
    if (const int row = model_->RowOf(*madeEntry_); row >= 0)
      table_->scrollTo(model_->index(row, 0));
  }
  loadedTankId_ = tankId_;
  madeEntry_.reset();

  const TankRecord& tank = loaded_.log.tank;
  heading_->setText(QStringLiteral("Tank „%1“: %2, voll %3 l, Reserve %4 l")
                        .arg(QString::fromStdString(tank.name),
                             QString::fromStdString(TankMeasuresText(tank.shape, tank.chart)),
                             QString::fromStdString(GroupedText(loaded_.derived.fullLitres.value_or(0.0))),
                             QString::fromStdString(GroupedText(loaded_.derived.reserveLitres))));
  // The sentence names the date and the order; the rate stands in the line below.
  forecast_->setText(QString::fromStdString(ForecastSentence(loaded_.derived.forecast, false, false)));
  ShowWalked();
}

// What needs every reading: shown again once the way through them is done.
void TankbuchWindow::ShowWalked()
{
  if (!changes_)
    return;
  loaded_.derived.last30Days = shown_->Newest().derived.last30Days;
  loaded_.derived.sinceLastDelivery = shown_->Newest().derived.sinceLastDelivery;
  const std::string since =
      loaded_.derived.lastDelivery ? "Verbrauch seit der letzten Lieferung" : "Verbrauch seit der ersten Peilung";
  consumption_->setText(
      QString::fromStdString(ConsumptionLine("Verbrauch der letzten 30 Tage", loaded_.derived.last30Days, false, true) +
                             ConsumptionLine(since.c_str(), loaded_.derived.sinceLastDelivery, false, true))
          .trimmed());
  now_->Show(loaded_, NowUtc());
  plot_->Show(loaded_.derived, shown_->Contents(), loaded_.log.deliveries);
  seasons_->Show(shown_->Seasons());
}

void TankbuchWindow::ShowNoTank()
{
  loaded_ = LoadedLog{};
  shown_->Clear();
  model_->SetPages(nullptr);
  heading_->setText(QStringLiteral("Noch kein Tank im Tankbuch: „Tank…“ und „Neuer Tank…“ legen einen an."));
  now_->Clear();
  forecast_->clear();
  consumption_->clear();
  plot_->Show(loaded_);
  seasons_->Show(loaded_);
}

void TankbuchWindow::ShowNewest()
{
  const int rows = model_->rowCount();
  if (rows <= 0)
    return;
  // Rows just added are laid out only later; until then the scroll bar
  // ends where it ended before them, and scrolling would stop short.
  table_->doItemsLayout();
  table_->scrollTo(model_->index(rows - 1, 0), QAbstractItemView::PositionAtBottom);
}

// Every column as wide as its heading and its cells, so that none is cut;
// only the note, the last, takes the room that is left and elides. A
// narrow window scrolls the table sideways. Qt measures a page of rows
// around those in view.
void TankbuchWindow::FitColumns()
{
  // Relies on Note being numbered after all the columns that are to be fitted.
  for (int column = 0; column < EntryTableModel::Note; ++column)
    table_->resizeColumnToContents(column);
}

// Tells the user what is wrong with the time, so a caller that gets nothing back simply returns
// without a message of its own.
std::optional<std::int64_t> TankbuchWindow::EntryTime()
{
  QString problem;
  const std::optional<std::int64_t> time = entry_->Time(problem);
  if (!time)
    Tell(problem);
  return time;
}

void TankbuchWindow::AddReading()
{
  if (!StillShown())
    return;
  QString problem;
  const std::optional<double> cm = entry_->Height(problem);
  if (!cm)
    return Tell(problem);
  const std::optional<std::int64_t> time = EntryTime();
  if (!time)
    return;
  const ReadingInput reading{.timeUtc = *time, .heightCm = *cm, .fromTop = false, .note = entry_->Note().toStdString()};
  const std::int64_t asked = tankId_;
  if (CheckReading(reading, loaded_.log.tank, NowUtc()).empty() &&
      (!GoOnDespite(ReadingQuestion(shown_->Before(reading.timeUtc), reading, NowUtc())) || !StillShown(asked)))
    return;
  Push(EntryCommand::Action::Add, {}, Entry{}, reading);
}

void TankbuchWindow::AddDelivery()
{
  if (!StillShown())
    return;
  const std::optional<double> litres = Number(litres_->text());
  if (!litres)
    return Tell(NotANumber(QStringLiteral("die gelieferten Liter"), litres_->text()));
  std::optional<double> price;
  if (!price_->text().trimmed().isEmpty()) {
    price = Number(price_->text());
    if (!price)
      return Tell(NotANumber(QStringLiteral("den Preis je 100 l"), price_->text()));
  }
  const std::optional<std::int64_t> time = EntryTime();
  if (!time)
    return;
  const DeliveryInput delivery{
      .timeUtc = *time, .litres = *litres, .pricePer100Litres = price, .note = entry_->Note().toStdString()};
  // An entry the store refuses anyway is refused with its reason, unasked.
  const std::int64_t asked = tankId_;
  if (CheckDelivery(delivery, loaded_.log.tank, NowUtc()).empty() &&
      (!GoOnDespite(DeliveryQuestion(loaded_, delivery)) || !StillShown(asked)))
    return;
  Push(EntryCommand::Action::Add, {}, Entry{}, delivery);
}

// What was typed stays for another look unless the user goes on.
bool TankbuchWindow::GoOnDespite(const QString& question)
{
  return question.isEmpty() ||
         AskBeforeGoingOn(this, question, QStringLiteral("Trotzdem eintragen"), QStringLiteral("Zurück"));
}

// Stores the change first: only what the store took can be undone.
void TankbuchWindow::Push(EntryCommand::Action action, const EntryKey& key, Entry before, Entry after)
{
  if (!changes_)
    return Tell(
        QStringLiteral("Noch kein Tank im Tankbuch: bitte zuerst mit „Tank…“ und „Neuer Tank…“ einen anlegen."));
  QString error;
  std::shared_ptr<EntryKey> handle;
  if (action == EntryCommand::Action::Add) {
    std::int64_t id = 0;
    error = changes_->Add(after, id);
    handle = changes_->Handle({.delivery = std::holds_alternative<DeliveryInput>(after), .id = id});
    madeEntry_ = EntryKey{.delivery = std::holds_alternative<DeliveryInput>(after), .id = id};
  } else {
    handle = changes_->Handle(key);
    error = action == EntryCommand::Action::Change ? changes_->Change(key, after) : changes_->Delete(key);
  }
  if (!error.isEmpty())
    return Tell(error);
  if (action == EntryCommand::Action::Add) {
    const bool delivery = std::holds_alternative<DeliveryInput>(after);
    entry_->Entered(std::visit([](const auto& entry) { return entry.timeUtc; }, after), !delivery);
    if (delivery) {
      litres_->clear();
      price_->clear();
    } else {
      const std::string matched =
          CompletedDeliveryLine(*book_, tankId_, std::get<ReadingInput>(after).timeUtc, NowUtc());
      deliveryCheck_->setText(QString::fromStdString(matched));
      deliveryCheck_->setVisible(!matched.empty());
    }
  }
  undo_->push(new EntryCommand(*changes_, action, std::move(handle), std::move(before), std::move(after)));
}

bool TankbuchWindow::Edit(const EntryKey& key, int column, const QString& text)
{
  const std::optional<Entry> shown = model_->EntryAt(model_->RowOf(key));
  if (!shown)
    return false;
  Entry before = *shown;
  Entry after = before;
  const std::string typed = text.trimmed().toStdString();
  std::optional<double> number = TypedNumber(text);
  switch (column) {
  case EntryTableModel::Time: {
    const pegulon::EntryTime time = ReadEntryTime(typed, NowUtc());
    if (!time.time) {
      Tell(time.error.empty()
               ? QStringLiteral("„%1“ ist keine gültige Zeit ! Bitte so eingeben: 22.12.2026 07:30").arg(text)
               : QString::fromStdString(time.error) + QStringLiteral("."));
      return false;
    }
    std::visit([&](auto& entry) { entry.timeUtc = *time.time; }, after);
    break;
  }
  case EntryTableModel::Height:
    if (!number) {
      Tell(NotANumber(QStringLiteral("die Füllhöhe"), text));
      return false;
    }
    // The height typed is the fill height, whichever way it was read.
    std::get<ReadingInput>(after).heightCm = *number;
    std::get<ReadingInput>(after).fromTop = false;
    break;
  case EntryTableModel::Litres:
    if (!number) {
      Tell(NotANumber(QStringLiteral("die gelieferten Liter"), text));
      return false;
    }
    std::get<DeliveryInput>(after).litres = *number;
    break;
  case EntryTableModel::Price:
    if (!typed.empty() && !number) {
      Tell(NotANumber(QStringLiteral("den Preis je 100 l"), text));
      return false;
    }
    std::get<DeliveryInput>(after).pricePer100Litres = typed.empty() ? std::nullopt : number;
    break;
  case EntryTableModel::Note:
    std::visit([&](auto& entry) { entry.note = text.toStdString(); }, after);
    break;
  default:
    return false;
  }
  // The table is read anew once the editor has let go of its cell.
  Push(EntryCommand::Action::Change, key, std::move(before), std::move(after));
  return true;
}

void TankbuchWindow::DeleteSelected()
{
  std::vector<std::pair<EntryKey, Entry>> entries;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows())
    if (const std::optional<Entry> entry = model_->EntryAt(index.row()))
      entries.emplace_back(model_->KeyAt(index.row()), *entry);
  if (entries.empty())
    return;
  undo_->beginMacro(entries.size() == 1 ? QStringLiteral("Eintrag löschen") : QStringLiteral("Einträge löschen"));
  for (const auto& [key, before] : entries)
    Push(EntryCommand::Action::Delete, key, before, before);
  undo_->endMacro();
}

std::function<QString()> TankbuchWindow::ChartChooser()
{
  return [this] { return ChooseFile(QStringLiteral("Peiltabelle des Herstellers öffnen"), false); };
}

QString TankbuchWindow::ChooseFile(const QString& caption, bool save)
{
  const QString suggested = save ? SuggestedFileName(QStringLiteral("tankbuch"), QString::fromStdString(tankName_),
                                                     QDate::currentDate(), QStringLiteral("csv"))
                                 : QString();
  if (chooseFile_)
    return chooseFile_(caption, suggested, save);
  // Qt's own dialog, in the program's colours, whatever the desktop offers.
  QFileDialog dialog(this, caption, QDir::home().filePath(suggested), QStringLiteral("CSV-Dateien (*.csv)"));
  dialog.setObjectName(save ? QStringLiteral("Speichern") : QStringLiteral("Oeffnen"));
  UseWindowFont(dialog);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (save)
    dialog.setDefaultSuffix(QStringLiteral("csv"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().constFirst();
}

void TankbuchWindow::ExportCsv()
{
  const QString path = ChooseFile(QStringLiteral("Tankbuch als CSV speichern"), true);
  if (path.isEmpty())
    return;
  const std::string file = QFile::encodeName(path).toStdString();
  const WriteOutcome outcome =
      changes_ ? ExportLogCsv(file, *book_, tankName_, NowUtc()) : ExportLogCsv(file, loaded_); // no tank: the heading
  if (!outcome.written)
    return Tell(QStringLiteral("Das Tankbuch ließ sich nicht als CSV speichern: %1.\n(%2)")
                    .arg(QString::fromStdString(outcome.reason), path));
  notice_->Saved(path);
}

void TankbuchWindow::ImportCsv()
{
  if (!StillShown())
    return;
  const QString path = ChooseFile(QStringLiteral("Tankbuch aus CSV einlesen"), false);
  if (path.isEmpty())
    return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return Tell(QStringLiteral("Die Datei ließ sich nicht lesen: %1.\n(%2)").arg(file.errorString(), path));
  if (file.size() > LargestImport)
    return Tell(QStringLiteral("Die Datei ist zu groß für ein Tankbuch.\n(%1)").arg(path));
  const QByteArray bytes = file.read(LargestImport + 1);
  const std::int64_t now = NowUtc();
  // Every entry, to leave out those the book has already.
  const Fetched<TankLog> log = book_->Load(loaded_.log.tank.id);
  if (!log)
    return Tell(QString::fromStdString(log.error));
  const ImportPlan plan =
      PlanCsvImport(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), *log.value, now);
  const QString summary = QString::fromStdString(ImportSummary(plan)).trimmed();
  if (plan.readings.empty() && plan.deliveries.empty())
    return ShowMessage(this, summary);
  const std::int64_t asked = tankId_;
  if (!AskMessage(this, summary, QStringLiteral("Eintragen"), QStringLiteral("Abbrechen")) || !StillShown(asked))
    return;
  const Saved saved = book_->AddEntries(loaded_.log.tank.id, plan.readings, plan.deliveries, now);
  if (!saved.saved)
    return Tell(QString::fromStdString(saved.error));
  Reload();
}

void TankbuchWindow::SetHighContrast(bool on) { plot_->SetHighContrast(on); }

// Queued: a message box may not open inside the table's editor or a read.
void TankbuchWindow::Tell(const QString& text)
{
  // Empty text is ignored, so Open can pass its notice on unchecked. The timer belongs to this
  // window, so a box still waiting is dropped if the window is destroyed first.
  if (!text.isEmpty())
    QTimer::singleShot(0, this, [this, text] { ShowMessage(this, text); });
}

void TankbuchWindow::paintEvent(QPaintEvent* event)
{
  QWidget::paintEvent(event);
  drawn_ = true;
  if (std::exchange(checkPending_, false))
    QTimer::singleShot(0, this, &TankbuchWindow::CheckWholeFile);
  if (std::exchange(olderPending_, false))
    QTimer::singleShot(0, this, &TankbuchWindow::ShowOlderRows);
}

// The rows before the newest come in above them: the view stays on the
// rows it shows, and the current entry stays current.
void TankbuchWindow::ShowOlderRows()
{
  if (!book_ || !shown_->Pages().Partial())
    return;
  QScrollBar* scroll = table_->verticalScrollBar();
  const int at = scroll->value();
  const std::optional<int> older = shown_->ReadOlder();
  if (!older)
    return Reload(); // changed meanwhile: read whole
  const int step = table_->verticalScrollMode() == QAbstractItemView::ScrollPerPixel
                       ? table_->verticalHeader()->defaultSectionSize()
                       : 1;
  model_->RowsAbove(*older);
  table_->doItemsLayout();
  scroll->setValue(at + *older * step);
}

// What opening the file found in its header, now found in its pages: the
// same question, and declined, the file is let go and the window closes.
void TankbuchWindow::CheckWholeFile()
{
  if (!book_)
    return;
  const Fetched<bool> sound = book_->PassesQuickCheck();
  if (!sound)
    return Tell(QString::fromStdString(sound.error));
  if (*sound.value)
    return;
  const std::string path = book_->Path();
  UseTank(nullptr);
  shown_->Clear();
  model_->SetPages(nullptr);
  book_.reset();
  const QString damaged = QStringLiteral("Die Datei %1 ist beschädigt oder kein Tankbuch und bleibt unverändert.")
                              .arg(QString::fromStdString(QuotedText(path)));
  if (!AskBeforeGoingOn(this,
                        damaged + QStringLiteral(" Soll sie unverändert beiseitegelegt und ein neues Tankbuch "
                                                 "angelegt werden?"),
                        QStringLiteral("Neues Tankbuch"), QStringLiteral("Zurück"))) {
    close();
    return;
  }
  OpenOutcome opened = Tankbuch::Open(path, Tankbuch::Use::WholeLog, Tankbuch::Unfit::SetAside);
  if (!opened.book)
    return Tell(QString::fromStdString(opened.error));
  if (const std::optional<QString> failed = ShowOpened(std::move(opened)))
    Tell(*failed);
}

// Laid out only now: the newest entry is found at the bottom. The first
// frame already shows it (else it would draw, and read, the oldest page);
// the scroll bars settle after it, and the newest is found again then.
void TankbuchWindow::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  table_->doItemsLayout();
  ShowNewest();
  QTimer::singleShot(0, this, &TankbuchWindow::ShowNewest);
}

void TankbuchWindow::changeEvent(QEvent* event)
{
  // The event comes on losing the focus too; only on gaining it is the file looked at, without
  // waiting for the next tick.
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    RefreshIfChanged();
  QWidget::changeEvent(event);
}

// Closed while it has the keyboard, the window hands it back to the main
// window once it is gone; without a window manager nothing else would.
void TankbuchWindow::closeEvent(QCloseEvent* event)
{
  StoreWindowGeometry(objectName(), normalGeometry());
  StoreSplit(objectName() + QStringLiteral(".Teilung"), parts_->sizes());
  StoreSplit(objectName() + QStringLiteral(".Ansicht"), {views_->currentIndex()});
  QWidget* main = parentWidget();
  if (main && main->isVisible() && (isActiveWindow() || QApplication::activeWindow() == main))
    QTimer::singleShot(0, main, [main] { main->activateWindow(); });
  QWidget::closeEvent(event);
}

void TankbuchWindow::keyPressEvent(QKeyEvent* event)
{
  // A plain QWidget does not close on Escape as a QDialog does. Going through close() runs
  // closeEvent, so the place is stored and the focus handed back here too.
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

} // namespace pegulon
