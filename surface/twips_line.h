// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/twips.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace pegulon {

// A straight line between two points given in twips, fractions allowed.
// It lets every mouse event through to what lies below.
class TwipsLine : public QWidget {
  Q_OBJECT
public:
  TwipsLine(const QString& name, TwipsPoint start, TwipsPoint end, QWidget* parent);

  TwipsPoint Start() const { return start_; }
  TwipsPoint End() const { return end_; }
  void SetStart(TwipsPoint start);
  void SetEnd(TwipsPoint end);

  // Without a colour of its own the line takes the window-text colour.
  void SetColour(const QColor& colour);
  QColor Colour() const;
  void SetLineWidth(int pixels);
  int LineWidth() const { return width_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void Place();

  TwipsPoint start_;
  TwipsPoint end_;
  std::optional<QColor> colour_;
  int width_ = 1;
};

} // namespace pegulon
