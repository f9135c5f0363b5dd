// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace pegulon {

// A small window that shows one picture and closes when it is clicked:
// fixed frame without minimise and maximise boxes, centred on the screen,
// not modal, gone once closed. The picture holds the keyboard focus, so a
// screen reader reads its description; Space on it, Return and Escape close
// the window as a click does.
class InfoWindow : public QWidget {
  Q_OBJECT
public:
  struct Look {
    QString name;
    QString caption;
    QString icon;
    float clientWidth = 0.0f; // twips; none: as large as the picture
    float clientHeight = 0.0f;
    QString pictureName;
    QString picture;
    QString pictureAccessibleName; // German, for screen readers
    QString pictureDescription;
  };

  // A window of its own, but owned by the main window, so that it cannot
  // outlive it.
  InfoWindow(const Look& look, QWidget* mainWindow);

  // Another picture in the same window, which keeps its place; the
  // keyboard focus stays on the picture.
  void ChangeLook(const Look& look);

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void ShowPicture(const Look& look);

  QPointer<QWidget> openedFrom_; // the window that was active when it opened
};

} // namespace pegulon
