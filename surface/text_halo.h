// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QGraphicsEffect>

namespace pegulon {

// A ring of the halo colour around what a label draws, a few pixels wide,
// so that its text stays readable over a line of its own colour: the
// gauge's black needle under its black text in high contrast.
class TextHalo : public QGraphicsEffect {
  Q_OBJECT
public:
  explicit TextHalo(QColor halo, QObject* parent = nullptr);

  QRectF boundingRectFor(const QRectF& rect) const override;

protected:
  void draw(QPainter* painter) override;

private:
  QColor halo_;
};

} // namespace pegulon
