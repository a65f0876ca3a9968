// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two popup menus: their entries, access letters, short cuts and the
// names tests find them by. What an entry does comes from the window.
#include <functional>

class QMenu;
class QWidget;

namespace kladdo {

// The editor's popup menu (right mouse button, Menu key, Shift+F10).
struct EditorMenuCommands {
  std::function<void()> openFile, saveAs, standardPlace, fontLarger, fontSmaller, insertLeadingSpace,
      removeLeadingSpace, search, searchAll, wrapLongLines, toggleLineNumbers, showReminders, openCalculator,
      earlierVersions;
  // Whether the line numbers show: the entry's check mark.
  std::function<bool()> lineNumbersShown;
};

// The menu of the "?" button.
struct HelpMenuCommands {
  std::function<void()> about, homePage, manual, sampleBirthdays, sampleAmounts, showBackup;
};

// Short cuts (Ctrl+S, Ctrl+F, Ctrl+Shift+F) work while the menu is closed:
// `owner` carries them too.
QMenu* BuildEditorMenu(QWidget* owner, const EditorMenuCommands& commands);
QMenu* BuildHelpMenu(QWidget* owner, const HelpMenuCommands& commands);

}  // namespace kladdo
