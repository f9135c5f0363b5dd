// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/accessible_picture.h"

#include "surface/twips_picture.h"

namespace pegulon {

// Presents a TwipsPicture to screen readers by asking the picture for its role and value at each
// call, so no copy can go stale. The role decides what is offered: a button gets a press action, a
// progress bar a value interface. The factory must be installed before Qt first asks for a
// picture's interface, because Qt caches the one it finds.
AccessiblePicture::AccessiblePicture(TwipsPicture* picture) : QAccessibleWidget(picture, picture->AccessibleRole()) {}

TwipsPicture* AccessiblePicture::Picture() const { return static_cast<TwipsPicture*>(widget()); }

QAccessible::Role AccessiblePicture::role() const { return Picture()->AccessibleRole(); }

QString AccessiblePicture::text(QAccessible::Text kind) const
{
  if (kind == QAccessible::Value)
    return Picture()->AccessibleValueText();
  return QAccessibleWidget::text(kind);
}

void* AccessiblePicture::interface_cast(QAccessible::InterfaceType type)
{
  // The cast matters: with two base classes the value part lies at its own address, which a void
  // pointer from plain this would miss.
  if (type == QAccessible::ValueInterface && role() == QAccessible::ProgressBar)
    return static_cast<QAccessibleValueInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QStringList AccessiblePicture::actionNames() const
{
  QStringList names = QAccessibleWidget::actionNames();
  if (role() == QAccessible::Button)
    names.prepend(pressAction());
  return names;
}

void AccessiblePicture::doAction(const QString& action)
{
  // A press on a hidden picture is not carried out; it goes to the base class like other actions.
  if (action == pressAction() && role() == QAccessible::Button && Picture()->isVisible())
    Picture()->Press();
  else
    QAccessibleWidget::doAction(action);
}

QVariant AccessiblePicture::currentValue() const { return Picture()->AccessibleValue(); }

namespace {

QAccessibleInterface* PictureFactory(const QString&, QObject* object)
{
  if (auto* picture = qobject_cast<TwipsPicture*>(object))
    return new AccessiblePicture(picture);
  return nullptr;
}

} // namespace

void InstallAccessiblePictures()
{
  static const bool installed = [] {
    QAccessible::installFactory(PictureFactory);
    return true;
  }();
  (void)installed;
}

} // namespace pegulon
