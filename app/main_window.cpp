// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "app/accessible_texts.h"
#include "app/key_filter.h"
#include "app/result_announcer.h"
#include "gauge/gauge.h"
#include "info/formula_window.h"
#include "info/model_window.h"
#include "settings/input_settings.h"
#include "surface/accessible_window.h"
#include "surface/light_palette.h"
#include "surface/message_box.h"
#include "surface/placement.h"
#include "surface/step_timer.h"
#include "surface/twips_line.h"
#include "surface/twips_picture.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>
#include <QtDebug>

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
  auto* field = new QLineEdit(text, parent);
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

} // namespace

Form1::Form1()
{
  InstallAccessibleWindows();
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Pegulon"));
  setWindowIcon(QIcon(QStringLiteral(":/assets/figure_icon.gif")));
  // The window and its artwork are light; so are its fields and buttons,
  // on a dark desktop scheme as well.
  QPalette light = LightPalette();
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    light.setColor(group, QPalette::Window, Qt::white);
  setPalette(light);
  // Tool tips are windows of their own with the program's tool tip colours.
  QToolTip::setPalette(LightPalette());
  setAutoFillBackground(true);
  SetClientSizeInTwips(*this, 8520.0f, 2670.0f, false);
  // A face with Arial's metrics: the captions fit their boxes at 8 points.
  QFont interfaceFont(QStringLiteral("Liberation Sans"));
  interfaceFont.setStyleHint(QFont::SansSerif);
  interfaceFont.setPointSizeF(8.0);
  setFont(interfaceFont);

  CreateSurface();
  CreateControls();
  DescribeMainWindow(*this);
  Load();
  CentreOnScreen(*this);
}

Form1::~Form1() = default;

// Pictures, lines and labels, from back to front; each new sibling lies on
// top of the ones before it.
void Form1::CreateSurface()
{
  Label1 = MakeLabel(QStringLiteral("Label1"), QStringLiteral("Tankdurchmesser D [m]:"), {120, 720, 1995, 315}, this);
  Label2 = MakeLabel(QStringLiteral("Label2"), QStringLiteral("Füllhöhe h [cm]:"), {120, 60, 1215, 315}, this);
  Label3 = MakeLabel(QStringLiteral("Label3"), QStringLiteral("Tanklänge L [m]:"), {120, 1380, 1575, 315}, this);
  Label4 = MakeLabel(QStringLiteral("Label4"), QStringLiteral("Inhalt V in Litern:"), {2160, 720, 1215, 315}, this);

  Image1 = new TwipsPicture(QStringLiteral("Image1"), QStringLiteral(":/assets/sketch.gif"), {3900, 720}, this);
  Image1->hide();

  Line1 = new TwipsLine(QStringLiteral("Line1"), {2040, 120}, {2040, 2280}, this);
  Line2 = new TwipsLine(QStringLiteral("Line2"), {3840, 120}, {3840, 2280}, this);

  Label5 = MakeLabel(QStringLiteral("Label5"), QStringLiteral("Pegulon · 2026"), {4080, 2280, 1815, 255}, this);
  QFont creditFont(QStringLiteral("Liberation Serif"));
  creditFont.setStyleHint(QFont::Serif);
  creditFont.setPointSizeF(6.75);
  Label5->setFont(creditFont);
  SetTextColour(*Label5, QColor(128, 128, 128));

  clip = new TwipsPicture(QStringLiteral("clip"), QStringLiteral(":/assets/clipboard.gif"), {2340, 1380}, this);
  clip->hide();
  clip->setCursor(Qt::PointingHandCursor);
  clip->setToolTip(QStringLiteral("in die Zwischenablage kopieren"));
  clip->setFocusPolicy(Qt::TabFocus);
  connect(clip, &TwipsPicture::Clicked, this, &Form1::clip_Click);

  Image2 = new TwipsPicture(QStringLiteral("Image2"), QStringLiteral(":/assets/dial.jpg"), {6000, 200}, this);

  SecZ = new TwipsLine(QStringLiteral("SecZ"), {7110, 1290}, {6750, 1920}, this);
  SecZ->SetColour(QColor(255, 0, 0));
  SecZ->SetLineWidth(4);

  img_exit = new TwipsPicture(QStringLiteral("img_exit"), QStringLiteral(":/assets/exit.gif"), {7830, 1920}, this);
  img_exit->setCursor(Qt::PointingHandCursor);
  img_exit->setToolTip(QStringLiteral("EXIT"));
  img_exit->setFocusPolicy(Qt::TabFocus);
  connect(img_exit, &TwipsPicture::Clicked, this, &QWidget::close);

  ImgMitte =
      new TwipsPicture(QStringLiteral("ImgMitte"), QStringLiteral(":/assets/centre_dot.gif"), {6990, 1170}, this);

  lbl_MEM = MakeLabel(QStringLiteral("lbl_MEM"), QStringLiteral("Füllstand"), {6540, 810, 1155, 315}, this);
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
  keyFilter_ = new DigitKeyFilter(this);
  h = MakeField(QStringLiteral("h"), QStringLiteral("80"), {120, 300, 1815, 315}, this);
  D = MakeField(QStringLiteral("D"), QStringLiteral("2"), {120, 960, 1815, 315}, this);
  L = MakeField(QStringLiteral("L"), QStringLiteral("6,25"), {120, 1620, 1815, 315}, this);
  for (QLineEdit* field : {h, D, L})
    field->installEventFilter(keyFilter_);

  cmd_start = MakeButton(QStringLiteral("cmd_start"), QStringLiteral("Inhalt berechnen"), {2160, 240, 1575, 375}, this);
  cmd_start->setCursor(Qt::PointingHandCursor);
  connect(cmd_start, &QPushButton::clicked, this, &Form1::cmd_start_Click);
  announcer_ = std::make_unique<ResultAnnouncer>(*this);

  txt_Liter = MakeField(QStringLiteral("txt_Liter"), QString(), {2160, 960, 1575, 375}, this);

  cmd_Bild = MakeButton(QStringLiteral("cmd_Bild"), QStringLiteral("Bild"), {3960, 240, 795, 375}, this);
  connect(cmd_Bild, &QPushButton::clicked, this, &Form1::cmd_Bild_Click);
  cmd_formel = MakeButton(QStringLiteral("cmd_formel"), QStringLiteral("Formel"), {4800, 240, 795, 375}, this);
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

  // The desktop's Quit, from any of the program's windows; the fields' key
  // filter never sees it, since shortcuts are matched before typing.
  auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this, this, &QWidget::close);
  quit->setObjectName(QStringLiteral("Quit"));
  quit->setContext(Qt::ApplicationShortcut);
}

void Form1::Load()
{
  const LoadedInputs stored = LoadStoredInputs();
  h->setText(stored.texts.h);
  D->setText(stored.texts.D);
  L->setText(stored.texts.L);
  ResetAll();
  TurnToZeroMark(state_, *SecZ);
  // Told over the window once it is shown.
  if (!stored.notice.isEmpty())
    QTimer::singleShot(0, this, [this, notice = stored.notice] { ShowMessage(this, notice); });
}

SaveOutcome Form1::SaveInputTexts() { return SaveInputs({h->text(), D->text(), L->text()}); }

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
  return true;
}

void Form1::CloseForSessionEnd()
{
  sessionEnding_ = true;
  if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
    box->reject();
  close();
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
    formula_ = new Form2(this);
  formula_->show();
  formula_->raise();
  formula_->activateWindow();
}

void Form1::cmd_Bild_Click()
{
  Image1->show();
  if (!model_)
    model_ = new Form3(this);
  model_->show();
  model_->raise();
  model_->activateWindow();
}

} // namespace pegulon
