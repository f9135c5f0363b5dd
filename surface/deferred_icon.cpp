// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/deferred_icon.h"

#include <QIconEngine>
#include <QPainter>

#include <memory>

namespace pegulon {

namespace {

// Wraps a function that makes an icon and calls it at the first question put to the engine, be it
// painting, measuring or a null check. The answers then come from the made icon. Clones hold the
// same shared record, so the function runs once for all of them.
class DeferredIconEngine : public QIconEngine {
public:
  explicit DeferredIconEngine(std::function<QIcon()> make) : made_(std::make_shared<Made>(std::move(make))) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
  {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
  {
    return Icon().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
  {
    return Icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
  {
    return Icon().pixmap(size, scale, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
  {
    return Icon().availableSizes(mode, state);
  }
  bool isNull() override { return Icon().isNull(); }
  QString key() const override { return QStringLiteral("pegulon-deferred"); }
  // Copies share the one icon once made.
  QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
  struct Made {
    explicit Made(std::function<QIcon()> function) : make(std::move(function)) {}
    std::function<QIcon()> make;
    QIcon icon;
  };

  // Each forwarding method goes through here, so none can meet an icon that is not made yet.
  const QIcon& Icon()
  {
    if (made_->make) {
      made_->icon = made_->make();
      // An emptied function marks the work as done and frees what it captured; a null result is
      // therefore kept, not tried again.
      made_->make = nullptr;
    }
    return made_->icon;
  }

  std::shared_ptr<Made> made_;
};

} // namespace

QIcon DeferredIcon(std::function<QIcon()> make) { return QIcon(new DeferredIconEngine(std::move(make))); }

} // namespace pegulon
