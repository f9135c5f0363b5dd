// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/save_notice.h"

#include "surface/announcement.h"

#include <QDir>

namespace pegulon {

SaveNotice::SaveNotice(QWidget* parent) : QLabel(parent)
{
  setObjectName(QStringLiteral("lbl_Gespeichert"));
  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long path is cut in the line, never the window made wider; the tool
  // tip and the screen reader have it whole.
  setMinimumWidth(1);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  spoken_ = new Announcement(QStringLiteral("ann_Gespeichert"), this);
}

void SaveNotice::Saved(const QString& path)
{
  const QString text = QStringLiteral("Gespeichert: %1").arg(QDir::toNativeSeparators(path));
  setText(text);
  setToolTip(text);
  spoken_->Say(text);
}

} // namespace pegulon
