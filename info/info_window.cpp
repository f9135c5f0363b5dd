// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/info_window.h"

#include "surface/accessible_window.h"
#include "surface/light_palette.h"
#include "surface/picture_loader.h"
#include "surface/placement.h"
#include "surface/twips_picture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>

namespace pegulon {

InfoWindow::InfoWindow(const Look& look, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
  InstallAccessibleWindows();
  setObjectName(look.name);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(look.caption);
  setPalette(LightPalette()); // the pictures are drawn on white
  // The pictures are read now, when the window opens, not at program start.
  setWindowIcon(LoadIcon(look.icon));
  ShowPicture(look);
  setAccessibleName(look.caption);
  CentreOnScreen(*this);
}

void InfoWindow::ChangeLook(const Look& look)
{
  if (QWidget* old = findChild<TwipsPicture*>(QString(), Qt::FindDirectChildrenOnly))
    delete old;
  setWindowTitle(look.caption);
  ShowPicture(look);
}

void InfoWindow::ShowPicture(const Look& look)
{
  auto* picture = new TwipsPicture(look.pictureName, look.picture, {0.0f, 0.0f}, this);
  if (look.clientWidth > 0.0f)
    SetClientSizeInTwips(*this, look.clientWidth, look.clientHeight, true);
  else
    setFixedSize(picture->size());
  picture->SetAccessibleRole(QAccessible::Button); // a click closes the window
  picture->setAccessibleName(look.pictureAccessibleName);
  picture->setAccessibleDescription(
      look.pictureDescription + QStringLiteral(" Ein Klick, die Leertaste, Eingabe oder Escape schließt das Fenster."));
  picture->setFocusPolicy(Qt::StrongFocus);
  picture->SetFocusFrameShown(false);
  picture->setFocus();
  picture->show();
  connect(picture, &TwipsPicture::Clicked, this, &QWidget::close);
}

void InfoWindow::showEvent(QShowEvent* event)
{
  if (QWidget* active = QApplication::activeWindow(); active && active != this)
    openedFrom_ = active;
  QWidget::showEvent(event);
}

// Closed while it has the keyboard, the window hands the keyboard back to
// the one it was opened from; without a window manager nothing else would.
void InfoWindow::closeEvent(QCloseEvent* event)
{
  if (isActiveWindow() && openedFrom_ && openedFrom_->isVisible())
    openedFrom_->activateWindow();
  QWidget::closeEvent(event);
}

void InfoWindow::keyPressEvent(QKeyEvent* event)
{
  switch (event->key()) {
  case Qt::Key_Escape:
  case Qt::Key_Return:
  case Qt::Key_Enter:
    close();
    return;
  default:
    QWidget::keyPressEvent(event);
  }
}

} // namespace pegulon
