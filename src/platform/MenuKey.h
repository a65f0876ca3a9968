// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's popup menu, by mouse and by keyboard. The right mouse button
// opens it at the pointer. The Menu key and Shift+F10 open it below the
// caret's line (above it where the screen has no room below), so that the
// line stays in view, wherever the keyboard focus is in the window: on a
// button it would do nothing. A text field keeps its own popup menu.
#include <QObject>
#include <QPoint>

class QMenu;
class QWidget;
class QsciScintillaBase;

namespace kladdo {

class EditorMenuKeys : public QObject {
 public:
  EditorMenuKeys(QWidget& window, QsciScintillaBase& editor, QMenu& menu);

  // Shift+F10: what the Menu key does for the focused control.
  void OpenForFocus();
  // The menu's top left corner on the screen when opened by keyboard.
  QPoint KeyboardPlace() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  QsciScintillaBase& editor_;
  QMenu& menu_;
};

}  // namespace kladdo
