// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/info_window.h"

#include "surface/light_palette.h"
#include "surface/placement.h"
#include "surface/twips_picture.h"

#include <QIcon>

namespace pegulon {

InfoWindow::InfoWindow(const Look& look, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
  setObjectName(look.name);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(look.caption);
  setPalette(LightPalette()); // the pictures are drawn on white
  // The pictures are read now, when the window opens, not at program start.
  setWindowIcon(QIcon(look.icon));
  SetClientSizeInTwips(*this, look.clientWidth, look.clientHeight, true);
  auto* picture = new TwipsPicture(look.pictureName, look.picture, {0.0f, 0.0f}, this);
  picture->SetAccessibleRole(QAccessible::Button); // a click closes the window
  picture->setAccessibleName(look.pictureAccessibleName);
  picture->setAccessibleDescription(look.pictureDescription + QStringLiteral(" Ein Klick schließt das Fenster."));
  setAccessibleName(look.caption);
  connect(picture, &TwipsPicture::Clicked, this, &QWidget::close);
  CentreOnScreen(*this);
}

} // namespace pegulon
