// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/announcement.h"

#include <QAccessibleWidget>

namespace pegulon {

namespace {

// Lets a widget of no size speak to screen readers through its accessible name, under the
// notification role. Say and Withdraw work by visibility alone, and the constructor leaves it
// hidden until the first Say.
class AccessibleAnnouncement : public QAccessibleWidget {
public:
  explicit AccessibleAnnouncement(QWidget* announcement) : QAccessibleWidget(announcement, QAccessible::Notification) {}
};

QAccessibleInterface* AnnouncementFactory(const QString&, QObject* object)
{
  if (auto* announcement = qobject_cast<Announcement*>(object))
    return new AccessibleAnnouncement(announcement);
  return nullptr;
}

} // namespace

Announcement::Announcement(const QString& name, QWidget* parent) : QWidget(parent)
{
  // One factory serves the whole process, so later announcements skip this.
  static const bool installed = [] {
    QAccessible::installFactory(AnnouncementFactory);
    return true;
  }();
  (void)installed;
  setObjectName(name);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(0, 0, 0, 0);
  hide();
}

void Announcement::Say(const QString& text)
{
  // Showing a visible widget does nothing, so it must be hidden first to appear anew.
  hide();
  setAccessibleName(text);
  show();
}

void Announcement::Withdraw() { hide(); }

} // namespace pegulon
