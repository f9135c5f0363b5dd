#pragma once

#include "app/twips.h"

#include <QPixmap>
#include <QWidget>

namespace pegulon {

// A picture at its natural size, placed in twips, that reports clicks.
// Transparent pixels of the picture show what lies behind it.
class TwipsPicture : public QWidget {
  Q_OBJECT
public:
  TwipsPicture(const QString& name, const QString& resource, TwipsPoint topLeft, QWidget* parent);

  float Left() const { return topLeft_.x; }
  float Top() const { return topLeft_.y; }
  float Width() const;
  float Height() const;
  void SetLeft(float left);
  void SetTop(float top);

signals:
  void Clicked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void Place();

  TwipsPoint topLeft_;
  QPixmap picture_;
  bool pressed_ = false; // a click is a press and a release inside the picture
};

} // namespace pegulon
