// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/text_halo.h"

#include <QPainter>
#include <QPixmap>

namespace pegulon {

namespace {

constexpr int Reach = 2; // pixels of halo beyond each stroke

} // namespace

TextHalo::TextHalo(QColor halo, QObject* parent) : QGraphicsEffect(parent), halo_(halo) {}

// Qt gives the effect this much room, so the halo is not cut off: a 40 by 12 label gets 44 by 16.
QRectF TextHalo::boundingRectFor(const QRectF& rect) const { return rect.adjusted(-Reach, -Reach, Reach, Reach); }

void TextHalo::draw(QPainter* painter)
{
  QPoint offset;
  const QPixmap drawn = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
  if (drawn.isNull())
    return;
  // The drawing's shape in the halo colour, stamped around it.
  QPixmap ring(drawn.size());
  ring.setDevicePixelRatio(drawn.devicePixelRatio());
  ring.fill(Qt::transparent);
  {
    QPainter stamp(&ring);
    stamp.drawPixmap(0, 0, drawn);
    // SourceIn keeps the alpha already in the ring and replaces its colour, so smooth letter edges
    // stay smooth.
    stamp.setCompositionMode(QPainter::CompositionMode_SourceIn);
    stamp.fillRect(ring.rect(), halo_);
  }
  painter->save();
  // The pixmap and its offset are in device coordinates already; the painter's transform would
  // move them a second time.
  painter->setWorldTransform(QTransform());
  const int reach = static_cast<int>(Reach * drawn.devicePixelRatio() + 0.5);
  // At ratio 1 the reach is 2 and the limit 5: (1, 2) is stamped, the corner (2, 2) with 8 is not,
  // which rounds the ring.
  for (int dx = -reach; dx <= reach; ++dx)
    for (int dy = -reach; dy <= reach; ++dy)
      if (dx * dx + dy * dy <= reach * reach + 1)
        painter->drawPixmap(offset + QPoint(dx, dy), ring);
  painter->drawPixmap(offset, drawn);
  painter->restore();
}

} // namespace pegulon
