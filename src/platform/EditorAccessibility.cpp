// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EditorAccessibility.h"

#include <Qsci/qsciscintillabase.h>

#include <QAccessibleWidget>

#include "platform/EditWatcher.h"

namespace kladdo {

namespace {

// Marks the editors that get the plain interface while nobody listens.
constexpr char kPlainAccessible[] = "kladdoPlainAccessible";

// What the last activation report said (the platform's own flag may lag).
bool assistiveTechnologyActive = false;

bool Listening() { return assistiveTechnologyActive || QAccessible::isActive(); }

}  // namespace

QAccessibleInterface* EditorAccessibility::Factory(const QString& className, QObject* object) {
  // Asked for the most derived class first, before QScintilla's factory
  // (which answers for QsciScintillaBase).
  if (!object || !object->isWidgetType() || !object->property(kPlainAccessible).toBool()) return nullptr;
  if (className != QLatin1String(object->metaObject()->className())) return nullptr;
  if (Listening()) return nullptr;
  return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
}

EditorAccessibility::EditorAccessibility(QsciScintillaBase& editor, EditWatcher& watcher)
    : editor_(editor), watcher_(watcher) {
  static const bool installed = [] {
    QAccessible::installFactory(&EditorAccessibility::Factory);
    return true;
  }();
  (void)installed;
  editor_.setProperty(kPlainAccessible, true);
  QAccessible::installActivationObserver(this);
  watcher_.SetCompletedChangeReports(Listening());
}

EditorAccessibility::~EditorAccessibility() { QAccessible::removeActivationObserver(this); }

void EditorAccessibility::accessibilityActiveChanged(bool active) {
  assistiveTechnologyActive = active;
  Apply(Listening());
}

void EditorAccessibility::Apply(bool active) {
  watcher_.Flush();
  watcher_.SetCompletedChangeReports(active);
  // The interface made before is cached; drop it so that the next request
  // gets the one that fits.
  if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&editor_))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

}  // namespace kladdo
