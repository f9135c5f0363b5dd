// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "app/accessible_texts.h"
#include "app/chart_window.h"
#include "app/ends_choice.h"
#include "app/main_menu.h"
#include "app/maker_chart_dialog.h"
#include "app/qt_texts.h"
#include "app/result_announcer.h"
#include "app/tank_inputs.h"
#include "gauge/gauge.h"
#include "info/formula_window.h"
#include "info/model_window.h"
#include "settings/input_settings.h"
#include "surface/accessible_window.h"
#include "surface/digit_key_filter.h"
#include "surface/light_palette.h"
#include "surface/message_box.h"
#include "surface/picture_loader.h"
#include "surface/placement.h"
#include "surface/program_look.h"
#include "surface/scoped_application_font.h"
#include "surface/step_timer.h"
#include "surface/text_halo.h"
#include "surface/twips_line.h"
#include "surface/twips_picture.h"
#include "tankbuch_window/tankbuch_view.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QtDebug>
#include <algorithm>

namespace pegulon {

namespace {

QLabel* MakeLabel(const QString& name, const QString& text, TwipsRect rect, QWidget* parent)
{
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  // Text at the top of its box: the box reaches under the field below it.
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  PlaceInTwips(*label, rect);
  return label;
}

QLineEdit* MakeField(const QString& name, const QString& text, TwipsRect rect, QWidget* parent)
{
  QLineEdit* field = nullptr;
  {
    const ScopedApplicationFont windowFont(FieldMakingFont(*parent));
    field = new QLineEdit(text, parent);
  }
  field->setObjectName(name);
  PlaceInTwips(*field, rect);
  return field;
}

QPushButton* MakeButton(const QString& name, const QString& text, TwipsRect rect, QWidget* parent)
{
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setAutoDefault(false); // Enter and Escape trigger nothing
  PlaceInTwips(*button, rect);
  return button;
}

// The same colour whether the label is enabled or not.
void SetTextColour(QWidget& widget, const QColor& colour)
{
  QPalette palette = widget.palette();
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::WindowText, colour);
  widget.setPalette(palette);
}

// The window's colours: white behind the artwork, light fields and buttons
// on a dark desktop scheme as well; or black on white.
QPalette WindowPalette(bool highContrast)
{
  QPalette palette = highContrast ? HighContrastPalette() : LightPalette();
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Window, Qt::white);
  return palette;
}

constexpr float LayoutWidth = 8520.0f; // twips
constexpr float LayoutHeight = 2670.0f;

} // namespace

Form1::Form1() : Form1(LoadStoredInputs()) {}

Form1::Form1(const LoadedInputs& stored)
{
  UseProgramLook();
  InstallAccessibleWindows();
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Pegulon"));
  setWindowIcon(LoadIcon(QStringLiteral("figure_icon.gif")));
  setPalette(WindowPalette(false));
  // Tool tips are windows of their own with the program's tool tip colours.
  QToolTip::setPalette(LightPalette());
  setAutoFillBackground(true);
  // A face with Arial's metrics at 10 pixels: at 11, the next whole size,
  // "Inhalt V in Litern:" would lose its colon to its 81 pixels, and a
  // result of 15 digits its last one to the field.
  setFont(LayoutFont(QStringLiteral("Liberation Sans"), QFont::SansSerif, 7.5));

  CreateMenu();
  CreateSurface();
  CreateControls();
  DescribeMainWindow(*this);
  Load(stored);
  const QSize layoutSize = ToPixels(TwipsRect{0.0f, 0.0f, LayoutWidth, LayoutHeight}).size();
  resize(layoutSize.width(), layout_->y() + layoutSize.height());
  CentreOnScreen(*this);
}

Form1::~Form1() = default;

// The menu bar and the line naming the ends stand above the layout, which
// keeps its size and its positions below them.
void Form1::CreateMenu()
{
  // Before the bar is made: else Qt asks the session bus for a desktop's
  // global menu, for a bar that stays in the window.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  menu_ = new MainMenu(this);
  connect(menu_, &MainMenu::DipChartRequested, this, &Form1::OpenDipChart);
  connect(menu_, &MainMenu::TankbuchRequested, this, &Form1::OpenTankbuch);
  connect(menu_, &MainMenu::QuitRequested, this, &QWidget::close);
  connect(menu_, &MainMenu::EndsChosen, this, &Form1::SetEnds);
  connect(menu_, &MainMenu::FormChosen, this, &Form1::SetForm);
  connect(menu_, &MainMenu::MakerChartRequested, this, &Form1::ChooseMakerChart);
  connect(menu_, &MainMenu::CountRequested, this, &Form1::ChooseCount);
  connect(menu_, &MainMenu::HighContrastChosen, this, &Form1::SetHighContrast);
  connect(menu_, &MainMenu::FormulaRequested, this, &Form1::cmd_formel_Click);
  connect(menu_, &MainMenu::PictureRequested, this, &Form1::cmd_Bild_Click);
  connect(menu_, &MainMenu::AboutRequested, this, &Form1::ShowAbout);
  const int menuHeight = menu_->sizeHint().height();
  menu_->setGeometry(0, 0, width(), menuHeight);

  lbl_Boden = new QLabel(this);
  lbl_Boden->setObjectName(QStringLiteral("lbl_Boden"));
  // Aligned with the captions of the layout, 120 twips from the left.
  const int lineHeight = lbl_Boden->fontMetrics().height() + 4;
  lbl_Boden->setGeometry(8, menuHeight, width() - 16, lineHeight);

  layout_ = new QWidget(this);
  layout_->setObjectName(QStringLiteral("Layout"));
  MarkGroup(*layout_);
  layout_->setGeometry(
      ToPixels(TwipsRect{0.0f, 0.0f, LayoutWidth, LayoutHeight}).translated(0, menuHeight + lineHeight));
}

void Form1::paintEvent(QPaintEvent* event)
{
  QWidget::paintEvent(event);
  // Once the window is on the screen: only Qt's dialogs and menus need them.
  if (!painted_)
    QTimer::singleShot(0, this, &UseGermanQtTexts);
  painted_ = true;
}

void Form1::resizeEvent(QResizeEvent* event)
{
  menu_->resize(width(), menu_->height());
  lbl_Boden->resize(std::max(0, width() - 16), lbl_Boden->height());
  QWidget::resizeEvent(event);
}

// Pictures, lines and labels, from back to front; each new sibling lies on
// top of the ones before it.
void Form1::CreateSurface()
{
  QWidget* const surface = layout_;
  Label1 =
      MakeLabel(QStringLiteral("Label1"), QStringLiteral("Tankdurchmesser D [m]:"), {120, 720, 1995, 315}, surface);
  Label2 = MakeLabel(QStringLiteral("Label2"), QStringLiteral("Füllhöhe h [cm]:"), {120, 60, 1215, 315}, surface);
  Label3 = MakeLabel(QStringLiteral("Label3"), QStringLiteral("Tanklänge L [m]:"), {120, 1380, 1575, 315}, surface);
  Label4 = MakeLabel(QStringLiteral("Label4"), QStringLiteral("Inhalt V in Litern:"), {2160, 720, 1215, 315}, surface);

  Image1 = new TwipsPicture(QStringLiteral("Image1"), QStringLiteral("sketch.gif"), {3900, 720}, surface);
  Image1->hide();

  Line1 = new TwipsLine(QStringLiteral("Line1"), {2040, 120}, {2040, 2280}, surface);
  Line2 = new TwipsLine(QStringLiteral("Line2"), {3840, 120}, {3840, 2280}, surface);

  Label5 = MakeLabel(QStringLiteral("Label5"), QStringLiteral("Pegulon · 2026"), {4080, 2280, 1815, 255}, surface);
  Label5->setFont(LayoutFont(QStringLiteral("Liberation Serif"), QFont::Serif, 6.75));
  SetTextColour(*Label5, QColor(128, 128, 128));

  clip = new TwipsPicture(QStringLiteral("clip"), QStringLiteral("clipboard.gif"), {2340, 1380}, surface);
  clip->hide();
  clip->setCursor(Qt::PointingHandCursor);
  clip->setToolTip(QStringLiteral("in die Zwischenablage kopieren"));
  clip->setFocusPolicy(Qt::TabFocus);
  connect(clip, &TwipsPicture::Clicked, this, &Form1::clip_Click);

  Image2 = new TwipsPicture(QStringLiteral("Image2"), QStringLiteral("dial.jpg"), {6000, 200}, surface);

  SecZ = new TwipsLine(QStringLiteral("SecZ"), {7110, 1290}, {6750, 1920}, surface);
  SecZ->SetColour(QColor(255, 0, 0));
  SecZ->SetLineWidth(4);

  img_exit = new TwipsPicture(QStringLiteral("img_exit"), QStringLiteral("exit.gif"), {7830, 1920}, surface);
  img_exit->setCursor(Qt::PointingHandCursor);
  img_exit->setToolTip(QStringLiteral("EXIT"));
  img_exit->setFocusPolicy(Qt::TabFocus);
  connect(img_exit, &TwipsPicture::Clicked, this, &QWidget::close);

  ImgMitte = new TwipsPicture(QStringLiteral("ImgMitte"), QStringLiteral("centre_dot.gif"), {6990, 1170}, surface);

  lbl_MEM = MakeLabel(QStringLiteral("lbl_MEM"), QStringLiteral("Füllstand"), {6540, 810, 1155, 315}, surface);
  lbl_MEM->setAlignment(Qt::AlignCenter);
  SetTextColour(*lbl_MEM, QColor(255, 128, 0));
  lbl_MEM->setEnabled(false);
  lbl_MEM->setCursor(Qt::PointingHandCursor);

  Timer1 = new StepTimer(QStringLiteral("Timer1"), 1000, this);
  connect(Timer1, &StepTimer::Tick, this, &Form1::Timer1_Timer);
}

// Buttons and fields lie above the surface.
void Form1::CreateControls()
{
  QWidget* const surface = layout_;
  keyFilter_ = new DigitKeyFilter(this);
  h = MakeField(QStringLiteral("h"), QStringLiteral("80"), {120, 300, 1815, 315}, surface);
  D = MakeField(QStringLiteral("D"), QStringLiteral("2"), {120, 960, 1815, 315}, surface);
  L = MakeField(QStringLiteral("L"), QStringLiteral("6,25"), {120, 1620, 1815, 315}, surface);
  for (QLineEdit* field : {h, D, L})
    field->installEventFilter(keyFilter_);
  // The line under the menu bar gives the full content of the tank typed.
  for (QLineEdit* field : {D, L})
    connect(field, &QLineEdit::textChanged, this, &Form1::ShowEnds);

  cmd_start =
      MakeButton(QStringLiteral("cmd_start"), QStringLiteral("Inhalt berechnen"), {2160, 240, 1575, 375}, surface);
  cmd_start->setCursor(Qt::PointingHandCursor);
  connect(cmd_start, &QPushButton::clicked, this, &Form1::cmd_start_Click);
  announcer_ = std::make_unique<ResultAnnouncer>(*this);

  txt_Liter = MakeField(QStringLiteral("txt_Liter"), QString(), {2160, 960, 1575, 375}, surface);

  cmd_Bild = MakeButton(QStringLiteral("cmd_Bild"), QStringLiteral("Bild"), {3960, 240, 795, 375}, surface);
  connect(cmd_Bild, &QPushButton::clicked, this, &Form1::cmd_Bild_Click);
  cmd_formel = MakeButton(QStringLiteral("cmd_formel"), QStringLiteral("Formel"), {4800, 240, 795, 375}, surface);
  connect(cmd_formel, &QPushButton::clicked, this, &Form1::cmd_formel_Click);

  setTabOrder(D, h);
  setTabOrder(h, L);
  setTabOrder(L, cmd_start);
  setTabOrder(cmd_start, txt_Liter);
  setTabOrder(txt_Liter, cmd_formel);
  setTabOrder(cmd_formel, cmd_Bild);
  // The symbols come last; the clipboard symbol only while it is shown.
  setTabOrder(cmd_Bild, clip);
  setTabOrder(clip, img_exit);
  D->setFocus();
}

void Form1::Load(const LoadedInputs& stored)
{
  h->setText(stored.texts.h);
  D->setText(stored.texts.D);
  L->setText(stored.texts.L);
  choice_ = ChoiceFromStored(stored.texts);
  ShowEnds();
  // The window is drawn light already; only high contrast changes it.
  if (stored.texts.highContrast)
    SetHighContrast(true);
  ResetAll();
  TurnToZeroMark(state_, *SecZ);
  // Told over the window once it is shown.
  if (!stored.notice.isEmpty())
    QTimer::singleShot(0, this, [this, notice = stored.notice] { ShowMessage(this, notice); });
}

SaveOutcome Form1::SaveInputTexts()
{
  InputTexts texts{.h = h->text(), .D = D->text(), .L = L->text(), .highContrast = highContrast_};
  StoreChoice(choice_, texts);
  return SaveInputs(texts);
}

// Closing can be called off only where the inputs could not be saved and
// the user goes back to the window.
bool Form1::Unload()
{
  const SaveOutcome saved = SaveInputTexts();
  if (!saved.saved && !sessionEnding_) {
    const bool end = AskMessage(this,
                                QStringLiteral("Die Eingaben ließen sich nicht speichern: %1.\n(%2)\n\n"
                                               "Ohne Speichern beenden?")
                                    .arg(saved.reason, saved.file),
                                QStringLiteral("Ohne Speichern beenden"), QStringLiteral("Zurück"));
    if (!end && !sessionEnding_)
      return false;
  }
  if (!saved.saved && sessionEnding_)
    qWarning().noquote() << QStringLiteral("Pegulon: Eingaben nicht gespeichert, %1: %2").arg(saved.reason, saved.file);
  if (formula_)
    formula_->close();
  if (model_)
    model_->close();
  if (chart_)
    chart_->close();
  if (tankbuch_)
    tankbuch_->close();
  return true;
}

void Form1::CloseForSessionEnd()
{
  sessionEnding_ = true;
  if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
    box->reject();
  while (QWidget* popup = QApplication::activePopupWidget())
    if (!popup->close())
      break; // one that stays open: the watchdog's second still holds
  // A question or a button's menu runs an event loop of its own inside the
  // code that opened it: closing the windows from within that loop would
  // delete them under it. They are closed once every such loop has ended.
  if (QThread::currentThread()->loopLevel() > 1) {
    QTimer::singleShot(0, this, &Form1::CloseForSessionEnd);
    return;
  }
  close();
}

std::optional<TankShape> Form1::FieldsShape() const
{
  const std::optional<double> dValue = FieldValue(*D);
  const std::optional<double> lValue = FieldValue(*L);
  const bool sphere = choice_.form == TankForm::Sphere;
  if (!dValue || (!lValue && !sphere))
    return std::nullopt;
  return TankShape{.form = choice_.form,
                   .diameter = *dValue,
                   .length = sphere ? 0.0 : *lValue,
                   .ends = choice_.ends,
                   .count = choice_.count};
}

// The line under the menu bar with the full content, the third field's
// caption, and the fields a sphere or a maker's chart does not use.
void Form1::ShowEnds()
{
  std::optional<double> full;
  if (choice_.maker)
    full = chart::MakerSource(choice_.maker->chart, choice_.count).fullLitres;
  else if (const std::optional<TankShape> tank = FieldsShape())
    full = TankFullContent(*tank);
  QString line = TankLineText(choice_, full);
  const QFontMetrics metrics = lbl_Boden->fontMetrics();
  if (choice_.maker && metrics.horizontalAdvance(line) > lbl_Boden->width()) {
    // A long file name gives way in its middle; the tool tip has it whole.
    TankChoice shown = choice_;
    const QString name = QFileInfo(choice_.maker->file).fileName();
    const int room = lbl_Boden->width() - metrics.horizontalAdvance(line) + metrics.horizontalAdvance(name);
    shown.maker->file = metrics.elidedText(name, Qt::ElideMiddle, std::max(room, 0));
    line = TankLineText(shown, full);
  }
  lbl_Boden->setText(line);
  const QString lengthTip = LengthToolTip(choice_);
  lbl_Boden->setToolTip(choice_.maker ? choice_.maker->file : lengthTip);
  Label3->setText(LengthCaption(choice_.form));
  // The upright caption is longer: its box reaches nearly to the line
  // beside the inputs.
  PlaceInTwips(*Label3, {120, 1380, choice_.form == TankForm::Upright ? 1905.0f : 1575.0f, 315});
  // Told again only when they change: each key typed in D or L comes here,
  // and a screen reader would repeat the name.
  if (const QString name = LengthFieldName(choice_.form); L->accessibleName() != name)
    L->setAccessibleName(name);
  if (const QString said = LengthFieldDescription(choice_.form); L->accessibleDescription() != said)
    L->setAccessibleDescription(said);
  L->setToolTip(lengthTip);
  L->setEnabled(!choice_.maker && choice_.form != TankForm::Sphere);
  D->setToolTip(DiameterToolTip(choice_));
  D->setEnabled(!choice_.maker);
  menu_->ShowEnds(choice_.ends);
  menu_->ShowForm(choice_.form, choice_.maker.has_value());
  ShowSketch();
}

void Form1::ShowSketch()
{
  const SketchLook look = SketchOf(PicturedTank(choice_, highContrast_));
  if (look.picture == sketch_)
    return;
  sketch_ = look.picture;
  Image1->SetPicture(sketch_);
  Image1->setAccessibleName(look.name);
  Image1->setAccessibleDescription(look.description);
}

void Form1::SetEnds(const TankEnds& ends)
{
  TankChoice choice = choice_;
  choice.ends = ends;
  choice.maker.reset();
  ChangeChoice(choice);
}

void Form1::SetForm(TankForm form)
{
  TankChoice choice = choice_;
  choice.form = form;
  choice.maker.reset();
  ChangeChoice(choice);
}

void Form1::SetCount(int count)
{
  TankChoice choice = choice_;
  choice.count = std::clamp(count, 1, MaxTankCount);
  ChangeChoice(choice);
}

void Form1::SetMakerChart(const std::optional<MakerChartChoice>& chart)
{
  TankChoice choice = choice_;
  choice.maker = chart;
  ChangeChoice(choice);
}

void Form1::ChangeChoice(const TankChoice& choice)
{
  const bool same = choice.form == choice_.form && choice.ends == choice_.ends && choice.count == choice_.count &&
                    choice.maker.has_value() == choice_.maker.has_value() &&
                    (!choice.maker || choice.maker->rows == choice_.maker->rows);
  choice_ = choice;
  ShowEnds();
  if (same)
    return;
  ForgetResult();
  if (chart_) {
    if (choice_.maker) {
      if (const std::optional<QString> problem =
              chart_->ShowMakerChart(choice_.maker->file, choice_.maker->chart, choice_.count)) {
        ShowMessage(chart_, *problem);
        chart_->close();
      }
    } else if (chart_->ShowsMakerChart()) {
      chart_->close(); // it has no measures to show the geometry of
    } else {
      chart_->ChangeKind(choice_.form, choice_.ends, choice_.count);
    }
  }
  if (formula_)
    formula_->ShowTank(PicturedTank(choice_, highContrast_));
  if (model_)
    model_->ShowTank(PicturedTank(choice_, highContrast_));
}

void Form1::ChooseMakerChart()
{
  auto* dialog = new MakerChartDialog(this, choice_.maker);
  dialog->setPalette(palette()); // a window of its own: not passed on by itself
  connect(dialog, &QDialog::accepted, this, [this, dialog] { SetMakerChart(dialog->Chosen()); });
  dialog->open();
}

void Form1::ChooseCount()
{
  auto* dialog = new QInputDialog(this);
  dialog->setObjectName(QStringLiteral("AnzahlDialog"));
  UseWindowFont(*dialog);
  dialog->setPalette(palette());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Anzahl der Tanks"));
  dialog->setInputMode(QInputDialog::IntInput);
  dialog->setIntRange(1, MaxTankCount);
  dialog->setIntValue(choice_.count);
  dialog->setLabelText(QStringLiteral("&Verbundene Tanks, die auf einer Höhe stehen (1 bis %1):").arg(MaxTankCount));
  dialog->setOkButtonText(QStringLiteral("OK"));
  dialog->setCancelButtonText(QStringLiteral("Abbrechen"));
  connect(dialog, &QInputDialog::intValueSelected, this, &Form1::SetCount);
  PlaceOpeningWindow(*dialog, dialog->sizeHint(), std::nullopt);
  dialog->open();
}

// The litres shown were those of other ends: they go, and the gauge with them.
void Form1::ForgetResult()
{
  announcer_->Clear();
  Timer1->SetEnabled(false);
  ResetAll();
  TurnToZeroMark(state_, *SecZ);
  txt_Liter->clear();
}

void Form1::SetHighContrast(bool on)
{
  highContrast_ = on;
  menu_->ShowHighContrast(on);
  setPalette(WindowPalette(on));
  // Thick black separators, a dark needle, and the gauge label and credit
  // line black instead of orange and grey, which read at 3:1 on the dial.
  for (TwipsLine* line : {Line1, Line2})
    line->SetLineWidth(on ? 3 : 1);
  SecZ->SetColour(on ? QColor(0, 0, 0) : QColor(255, 0, 0));
  SecZ->SetLineWidth(on ? 5 : 4);
  SetTextColour(*lbl_MEM, on ? QColor(0, 0, 0) : QColor(255, 128, 0));
  SetTextColour(*Label5, on ? QColor(0, 0, 0) : QColor(128, 128, 128));
  // The dial's zones edged in black and its unit black; the sketch's
  // measures black.
  Image2->SetPicture(on ? QStringLiteral("dial_contrast.jpg") : QStringLiteral("dial.jpg"));
  ShowSketch();
  QFont gaugeFont = font();
  gaugeFont.setBold(on);
  lbl_MEM->setFont(gaugeFont);
  // The black needle passes under the black label: a white ring keeps it readable.
  lbl_MEM->setGraphicsEffect(on ? new TextHalo(Qt::white, lbl_MEM) : nullptr);
  if (model_)
    model_->ShowTank(PicturedTank(choice_, highContrast_));
  if (chart_)
    chart_->setPalette(palette());
  if (tankbuch_) {
    tankbuch_->setPalette(palette());
    tankbuch_->SetHighContrast(on);
  }
}

void Form1::ShowAbout()
{
  QMessageBox about(QMessageBox::NoIcon, QStringLiteral("Über Pegulon"),
                    QStringLiteral("Pegulon %1\n\n"
                                   "Inhalt eines Tanks aus seiner Füllhöhe: liegende und stehende "
                                   "Zylinder mit flachen Böden, Klöpper-, Korbbogen-, Halbkugel- oder "
                                   "elliptischen Böden, Kugeltanks, und jeder Tank nach der Peiltabelle "
                                   "seines Herstellers; auch eine Batterie mehrerer verbundener Tanks.\n\n"
                                   "Freie Software unter der GNU General Public License, Version 3 oder "
                                   "später (GPL-3.0-or-later), ohne jede Gewährleistung.")
                        .arg(QStringLiteral(PEGULON_VERSION)),
                    QMessageBox::Ok, this);
  about.setObjectName(QStringLiteral("AboutBox"));
  UseWindowFont(about);
  about.setTextFormat(Qt::PlainText);
  about.setIconPixmap(windowIcon().pixmap(32, 32));
  about.exec();
}

void Form1::ResetAll()
{
  state_.FillPercent = 0.0;
  state_.TickCount = 0;
  Timer1->SetInterval(10);
  state_.NeedleRadius = 825.0f;
  clip->hide();
  const TwipsPoint pivot{Image2->Left() + Image2->Width() / 2.0f, Image2->Top() + Image2->Height() / 2.0f};
  SecZ->SetStart(pivot);
  ImgMitte->SetTop(pivot.y - ImgMitte->Height() / 2.0f);
  ImgMitte->SetLeft(pivot.x - ImgMitte->Width() / 2.0f);
  state_.NeedleCentreX = 7110.0f;
  state_.NeedleCentreY = 1290.0f;
  lbl_MEM->setText(QStringLiteral("Füllstand"));
  // What screen readers read off the gauge goes back with its label.
  Image2->SetAccessibleValue(lbl_MEM->text(), 0.0);
}

void Form1::Timer1_Timer()
{
  Timer1Tick(state_, {*SecZ, *lbl_MEM, *clip, *Timer1, *Image2});
  if (!Timer1->IsEnabled())
    announcer_->SweepEnded(lbl_MEM->text());
}

void Form1::closeEvent(QCloseEvent* event)
{
  if (Unload())
    event->accept();
  else
    event->ignore();
}

void Form1::clip_Click()
{
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(txt_Liter->text());
  // Pressed from the keyboard: the focus goes to the text just copied, not
  // on to the exit symbol.
  if (clip->hasFocus())
    txt_Liter->setFocus(Qt::OtherFocusReason);
  clip->hide();
}

void Form1::cmd_formel_Click()
{
  if (!formula_)
    formula_ = new Form2(this, PicturedTank(choice_, highContrast_));
  formula_->show();
  formula_->raise();
  formula_->activateWindow();
}

void Form1::cmd_Bild_Click()
{
  Image1->show();
  if (!model_)
    model_ = new Form3(this, PicturedTank(choice_, highContrast_));
  model_->show();
  model_->raise();
  model_->activateWindow();
}

} // namespace pegulon
