// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Roles a screen reader needs where Qt guesses them wrong from the class: a
// plain top-level widget is told as a "filler" and a QFrame as a "frame",
// which screen readers take for a window and ignore the focus in.
class QWidget;

namespace kladdo {

// Called before anything else asks for the widget's interface (setting its
// accessible name does): Qt keeps the first one it made.

// A group of controls inside a window (a panel).
void ShowAsGroup(QWidget& widget);
// A top-level window of the program.
void ShowAsWindow(QWidget& widget);

}  // namespace kladdo
