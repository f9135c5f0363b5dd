// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/twips.h"

#include <QAccessible>
#include <QPixmap>
#include <QWidget>

namespace pegulon {

// A picture at its natural size, placed in twips, that reports clicks.
// Transparent pixels of the picture show what lies behind it. Given a focus
// policy, it is pressed with Space as a button is, and shows a focus frame
// unless told not to.
class TwipsPicture : public QWidget {
  Q_OBJECT
public:
  // `picture` names a file in assets/, as LoadPicture takes it.
  TwipsPicture(const QString& name, const QString& picture, TwipsPoint topLeft, QWidget* parent);

  // Another picture in the same place, e.g. the one drawn for high contrast.
  void SetPicture(const QString& picture);

  float Left() const { return topLeft_.x; }
  float Top() const { return topLeft_.y; }
  float Width() const;
  float Height() const;
  void SetLeft(float left);
  void SetTop(float top);

  // What assistive technology is told: a picture, a button, or an indicator
  // with a value such as "37,3 % voll".
  void SetAccessibleRole(QAccessible::Role role) { accessibleRole_ = role; }
  QAccessible::Role AccessibleRole() const { return accessibleRole_; }
  void SetAccessibleValue(const QString& text, double value);
  QString AccessibleValueText() const { return accessibleValueText_; }
  double AccessibleValue() const { return accessibleValue_; }

  // A click by other means than the mouse, e.g. a screen reader's action.
  void Press() { emit Clicked(); }

  // A picture that fills its window needs no frame to show the focus.
  void SetFocusFrameShown(bool shown) { focusFrameShown_ = shown; }

signals:
  void Clicked();
  void AccessibleValueChanged(const QString& text);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  void Place();

  TwipsPoint topLeft_;
  QPixmap picture_;
  bool pressed_ = false;   // a click is a press and a release inside the picture
  bool spaceDown_ = false; // Space presses on its release, as on a button
  bool focusFrameShown_ = true;
  QAccessible::Role accessibleRole_ = QAccessible::Graphic;
  QString accessibleValueText_;
  double accessibleValue_ = 0.0;
};

} // namespace pegulon
