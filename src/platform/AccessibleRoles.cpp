// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AccessibleRoles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace kladdo {

namespace {

// Gives chosen widgets a fixed accessible role, carried from the marking call to Qt's later query
// in a dynamic property of this name. Marking installs the factory; when Qt asks for an interface,
// the factory reads the property and declines widgets without it.
constexpr char kRole[] = "kladdoAccessibleRole";

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  // Qt asks for the most derived class first: answer only for that one.
  if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
    return nullptr;
  const QVariant role = object->property(kRole);
  if (!role.isValid()) return nullptr;
  return new QAccessibleWidget(static_cast<QWidget*>(object), static_cast<QAccessible::Role>(role.toInt()));
}

void Mark(QWidget& widget, QAccessible::Role role) {
  // A static initialiser runs once, so marking many widgets installs a single factory.
  static const bool installed = [] {
    QAccessible::installFactory(&Factory);
    return true;
  }();
  (void)installed;
  widget.setProperty(kRole, static_cast<int>(role));
}

}  // namespace

void ShowAsGroup(QWidget& widget) { Mark(widget, QAccessible::Grouping); }

void ShowAsWindow(QWidget& widget) { Mark(widget, QAccessible::Window); }

}  // namespace kladdo
