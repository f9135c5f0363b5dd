// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/accessible_window.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace pegulon {

namespace {

constexpr const char* DecorativeProperty = "pegulonDecorative";
constexpr const char* GroupProperty = "pegulonGroup";

bool IsDecorative(const QWidget& widget) { return widget.property(DecorativeProperty).toBool(); }

// A window, or a part of one that only holds others in place.
class AccessibleWindow : public QAccessibleWidget {
public:
  AccessibleWindow(QWidget* window, QAccessible::Role role) : QAccessibleWidget(window, role) {}

  int childCount() const override { return static_cast<int>(Children().size()); }

  QAccessibleInterface* child(int index) const override
  {
    const QList<QWidget*> children = Children();
    if (index < 0 || index >= children.size())
      return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
  }

  int indexOfChild(const QAccessibleInterface* child) const override
  {
    if (!child)
      return -1;
    return static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object())));
  }

private:
  // The widget's own widgets, as Qt lists them, less the decorative ones.
  QList<QWidget*> Children() const
  {
    QList<QWidget*> children;
    for (QObject* object : widget()->children()) {
      auto* child = qobject_cast<QWidget*>(object);
      if (child && !child->isWindow() && !IsDecorative(*child))
        children.append(child);
    }
    return children;
  }
};

// A window of this program made straight from QWidget; Qt's own window
// classes (dialogs, message boxes, tool tips) keep their own interfaces.
bool IsPlainProgramWindow(QObject* object)
{
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget || !widget->isWindow())
    return false;
  const QMetaObject* type = object->metaObject();
  while (type && QByteArray(type->className()).startsWith("pegulon::"))
    type = type->superClass();
  return type == &QWidget::staticMetaObject && type != object->metaObject();
}

QAccessibleInterface* WindowFactory(const QString&, QObject* object)
{
  if (IsPlainProgramWindow(object))
    return new AccessibleWindow(static_cast<QWidget*>(object), QAccessible::Window);
  if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->property(GroupProperty).toBool())
    return new AccessibleWindow(widget, QAccessible::Grouping);
  return nullptr;
}

} // namespace

void InstallAccessibleWindows()
{
  static const bool installed = [] {
    QAccessible::installFactory(WindowFactory);
    return true;
  }();
  (void)installed;
}

void MarkDecorative(QWidget& part) { part.setProperty(DecorativeProperty, true); }

void MarkGroup(QWidget& holder) { holder.setProperty(GroupProperty, true); }

} // namespace pegulon
