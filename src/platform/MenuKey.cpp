// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QWidget>

namespace kladdo {

void OpenContextMenuAtCaret(QWidget* window, QWidget* fallback) {
  QWidget* target = QApplication::focusWidget();
  if (!target || !window->isAncestorOf(target)) target = fallback;
  const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
  QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
  QCoreApplication::sendEvent(target, &event);
}

}  // namespace kladdo
