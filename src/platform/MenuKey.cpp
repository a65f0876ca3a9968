// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScreen>
#include <QWidget>
#include <Qsci/qsciscintillabase.h>

#include <algorithm>

namespace kladdo {

namespace {
using S = QsciScintillaBase;
}  // namespace

EditorMenuKeys::EditorMenuKeys(QWidget& window, QsciScintillaBase& editor, QMenu& menu)
    : QObject(&window), window_(window), editor_(editor), menu_(menu) {
  // The right button reaches the editor's viewport, the Menu key the editor;
  // on any other control an unhandled Menu key comes up to the window.
  editor_.setContextMenuPolicy(Qt::PreventContextMenu);
  editor_.installEventFilter(this);
  editor_.viewport()->installEventFilter(this);
  window_.installEventFilter(this);
}

void EditorMenuKeys::OpenForFocus() {
  QWidget* target = QApplication::focusWidget();
  if (!target || !window_.isAncestorOf(target)) target = &editor_;
  const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
  QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
  QCoreApplication::sendEvent(target, &event);
}

QPoint EditorMenuKeys::KeyboardPlace() const {
  QWidget* view = editor_.viewport();
  const long caret = editor_.SendScintilla(S::SCI_GETCURRENTPOS);
  const int x = static_cast<int>(editor_.SendScintilla(S::SCI_POINTXFROMPOSITION, 0UL, caret));
  const int y = static_cast<int>(editor_.SendScintilla(S::SCI_POINTYFROMPOSITION, 0UL, caret));
  const int height = static_cast<int>(editor_.SendScintilla(S::SCI_TEXTHEIGHT, 0UL));
  // A caret scrolled out of view: the menu at the nearest edge of the view.
  const QRect area = view->rect();
  const QPoint top = view->mapToGlobal(QPoint(std::clamp(x, 0, area.width()), std::clamp(y, 0, area.height())));
  const QPoint below = view->mapToGlobal(QPoint(std::clamp(x, 0, area.width()), std::clamp(y + height, 0, area.height())));
  const QScreen* screen = view->screen();
  const QRect free = screen ? screen->availableGeometry() : QRect(below, QSize(1 << 20, 1 << 20));
  const int menuHeight = menu_.sizeHint().height();
  if (below.y() + menuHeight <= free.bottom() + 1 || top.y() - menuHeight < free.top()) return below;
  return QPoint(top.x(), top.y() - menuHeight);
}

bool EditorMenuKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ContextMenu) return QObject::eventFilter(watched, event);
  const auto* request = static_cast<QContextMenuEvent*>(event);
  const bool fromEditor = watched == &editor_ || watched == editor_.viewport();
  if (request->reason() == QContextMenuEvent::Keyboard) {
    menu_.popup(KeyboardPlace());
    return true;
  }
  if (fromEditor) {
    menu_.popup(request->globalPos());
    return true;
  }
  // The right button on a button of the window: nothing, as before.
  return QObject::eventFilter(watched, event);
}

}  // namespace kladdo
