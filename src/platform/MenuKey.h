// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
class QWidget;

namespace kladdo {

// What the window system does for the Menu key: a keyboard context-menu
// event for the focused control of `window`, at its caret; `fallback`
// gets it when the focus is elsewhere.
void OpenContextMenuAtCaret(QWidget* window, QWidget* fallback);

}  // namespace kladdo
