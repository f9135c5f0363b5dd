// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/result_announcer.h"

#include "surface/announcement.h"

namespace pegulon {

ResultAnnouncer::ResultAnnouncer(QWidget& form1)
    : announcement_(new Announcement(QStringLiteral("Ergebnisansage"), &form1))
{
}

void ResultAnnouncer::Clear()
{
  litres_.clear();
  announcement_->Withdraw();
}

void ResultAnnouncer::Litres(const QString& litres)
{
  litres_ = litres + QStringLiteral(" Liter");
  announcement_->Say(litres_);
}

void ResultAnnouncer::SweepEnded(const QString& fill)
{
  // After a message the sweep may still end, with no result of its own.
  if (litres_.isEmpty())
    return;
  // Said whole: it cuts the litres short if they are still being spoken.
  announcement_->Say(litres_ + QStringLiteral(", ") + fill);
  litres_.clear();
}

} // namespace pegulon
