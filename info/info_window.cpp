// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/info_window.h"

#include "surface/accessible_window.h"
#include "surface/placement.h"
#include "surface/twips_picture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>

namespace pegulon {

InfoWindow::InfoWindow(const Look& look)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint)
{
  InstallAccessibleWindows();
  setObjectName(look.name);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(look.caption);
  // The pictures are read now, when the window opens, not at program start.
  setWindowIcon(QIcon(look.icon));
  SetClientSizeInTwips(*this, look.clientWidth, look.clientHeight, true);
  picture_ = new TwipsPicture(look.pictureName, look.picture, {0.0f, 0.0f}, this);
  picture_->SetAccessibleRole(QAccessible::Button); // a click closes the window
  picture_->setAccessibleName(look.pictureAccessibleName);
  picture_->setAccessibleDescription(
      look.pictureDescription + QStringLiteral(" Ein Klick, die Leertaste, Eingabe oder Escape schließt das Fenster."));
  picture_->setFocusPolicy(Qt::StrongFocus);
  picture_->SetFocusFrameShown(false);
  picture_->setFocus();
  setAccessibleName(look.caption);
  connect(picture_, &TwipsPicture::Clicked, this, &QWidget::close);
  CentreOnScreen(*this);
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
