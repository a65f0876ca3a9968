// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Menus.h"

#include <QAction>
#include <QMenu>

namespace kladdo {

namespace {

// Builds the editor's popup menu and the help menu out of commands passed in by the caller, so the
// menus need to know nothing of the window behind them. BuildEditorMenu and BuildHelpMenu hand
// these commands to AddItem, which names the action, sets a shortcut if one is given and calls the
// command when the action is triggered. Both return the menu without showing it, and the owner, as
// its parent, deletes it.
QAction* AddItem(QMenu* menu, const char* name, const QString& caption, const std::function<void()>& command,
                 const QKeySequence& shortcut = {}) {
  auto* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  if (!shortcut.isEmpty()) {
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
  }
  // The command is copied into the lambda, so it does not depend on the caller's struct staying
  // alive. The menu as context ends the connection when it is destroyed. Calling an empty
  // std::function throws, so every command has to be set.
  QObject::connect(action, &QAction::triggered, menu, [command] { command(); });
  return action;
}

}  // namespace

// Each caption carries an access letter ("&"), unique within its menu; the
// visible text stays as it is.
QMenu* BuildEditorMenu(QWidget* owner, const EditorMenuCommands& c) {
  auto* menu = new QMenu(owner);
  menu->setObjectName(QStringLiteral("editorMenu"));
  AddItem(menu, "openFile", QStringLiteral("&Datei öffnen"), c.openFile);
  QAction* saveAs =
      AddItem(menu, "saveAs", QStringLiteral("S&peichern als ..."), c.saveAs, QKeySequence(Qt::CTRL | Qt::Key_S));
  AddItem(menu, "standardPlace", QStringLiteral("Standartposition und -&größe"), c.standardPlace);
  QMenu* font = menu->addMenu(QStringLiteral("Sc&hrift"));
  font->menuAction()->setObjectName(QStringLiteral("fontMenu"));
  // Access letters count per menu: "g" here does not clash with the "g" of "-&größe" one level up.
  AddItem(font, "fontLarger", QStringLiteral("&größer"), c.fontLarger);
  AddItem(font, "fontSmaller", QStringLiteral("&kleiner"), c.fontSmaller);
  AddItem(menu, "insertLeadingSpace", QStringLiteral("&Leerstelle am Anfang jeder Zeile einfügen"),
          c.insertLeadingSpace);
  AddItem(menu, "removeLeadingSpace", QStringLiteral("Leerstelle am Anfang jeder Zeile &entfernen"),
          c.removeLeadingSpace);
  QAction* search = AddItem(menu, "search", QStringLiteral("&Suchen"), c.search, QKeySequence(Qt::CTRL | Qt::Key_F));
  QAction* searchAll = AddItem(menu, "searchAll", QStringLiteral("&In allen Blättern suchen …"), c.searchAll,
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
  AddItem(menu, "wrapLongLines", QStringLiteral("Überlange Zeilen &umbrechen"), c.wrapLongLines);
  // A check mark shows the state, also to a screen reader.
  QAction* lineNumbers =
      AddItem(menu, "lineNumbers", QStringLiteral("&Zeilennummern (nicht) anzeigen"), c.toggleLineNumbers);
  lineNumbers->setCheckable(true);
  // Qt flips a checkable action by itself when it is chosen, so the mark is read afresh before
  // each showing and follows changes made elsewhere. setChecked does not emit triggered, so this
  // does not run the toggle command.
  QObject::connect(menu, &QMenu::aboutToShow, lineNumbers,
                   [lineNumbers, shown = c.lineNumbersShown] { lineNumbers->setChecked(shown()); });
  AddItem(menu, "showReminders", QStringLiteral("Zeige &Termine"), c.showReminders);
  AddItem(menu, "openCalculator", QStringLiteral("&Addieren"), c.openCalculator);
  // Earlier texts of this sheet, from the history folder.
  AddItem(menu, "earlierVersions", QStringLiteral("&Frühere Fassungen …"), c.earlierVersions);
  // A closed popup menu does not catch its shortcuts, so the owner carries these three actions as
  // well. They still belong to the menu; owner must not be null here.
  owner->addAction(saveAs);
  owner->addAction(search);
  owner->addAction(searchAll);
  return menu;
}

// No entry here has a shortcut, so nothing is added to the owner.
QMenu* BuildHelpMenu(QWidget* owner, const HelpMenuCommands& c) {
  auto* menu = new QMenu(owner);
  menu->setObjectName(QStringLiteral("helpMenu"));
  AddItem(menu, "about", QStringLiteral("Ü&ber ..."), c.about);
  AddItem(menu, "homePage", QStringLiteral("&Wer Kladdo macht (Homepage)"), c.homePage);
  AddItem(menu, "manual", QStringLiteral("Kladdo-Seite (&Handbuch)"), c.manual);
  AddItem(menu, "sampleBirthdays", QStringLiteral("Beispiel &Geburtstagskalender"), c.sampleBirthdays);
  AddItem(menu, "sampleAmounts", QStringLiteral("Beispiel auf&addieren"), c.sampleAmounts);
  menu->addSeparator()->setObjectName(QStringLiteral("helpSeparator"));
  AddItem(menu, "showBackup", QStringLiteral("&Versehentlich überschriebene Datei wieder zeigen"), c.showBackup);
  return menu;
}

}  // namespace kladdo
