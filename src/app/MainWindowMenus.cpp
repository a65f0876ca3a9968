// SPDX-License-Identifier: GPL-3.0-or-later
// The two popup menus and the calculator panel's buttons, bound to handlers.
#include <QAction>
#include <QMenu>
#include <QPushButton>

#include "app/CalculatorPanel.h"
#include "app/MainWindow.h"
#include "platform/TextEditor.h"

namespace kladdo {

namespace {

// Fills the window's two popup menus and ties their entries, along with the calculator panel's
// buttons, to MainWindow handlers. BuildMenus sends most entries through AddItem, which creates
// the action, names it, sets a shortcut if one is given and connects it; entries whose handler
// takes the action as an argument are connected by hand. SynEdit1 and Panel2 are dereferenced on
// the way, so both must exist before BuildMenus runs. A second run would connect the panel's
// buttons again, and one click would then call its handler twice.
template <typename Handler>
QAction* AddItem(QMenu* menu, const char* name, const QString& caption, MainWindow* receiver, Handler handler,
                 const QKeySequence& shortcut = {}) {
  auto* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  if (!shortcut.isEmpty()) {
    action->setShortcut(shortcut);
    // Qt triggers neither of two enabled actions that share a key in one window, so a new entry
    // needs a sequence of its own.
    action->setShortcutContext(Qt::WindowShortcut);
  }
  QObject::connect(action, &QAction::triggered, receiver, handler);
  return action;
}

}  // namespace

// Each caption carries an access letter ("&"), unique within its menu; the
// visible text stays as it is.
void MainWindow::BuildMenus() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  AddItem(PopupMenu1, "MI_einlesen", QStringLiteral("&Datei öffnen"), this, &MainWindow::MI_einlesenClick);
  QAction* saveAs = AddItem(PopupMenu1, "MI_speichernals", QStringLiteral("S&peichern als ..."), this,
                            &MainWindow::B_SasClick, QKeySequence(Qt::CTRL | Qt::Key_S));
  // On a screen of 1920 x 1080, B_78Click puts the window at 25, 25 and makes it 1680 x 945, seven
  // eighths each way.
  AddItem(PopupMenu1, "MI_78", QStringLiteral("Standartposition und -&größe"), this, &MainWindow::B_78Click);
  QMenu* font = PopupMenu1->addMenu(QStringLiteral("Sc&hrift"));
  // The name goes on the action that opens the submenu, since that is what PopupMenu1 holds as its
  // entry.
  font->menuAction()->setObjectName(QStringLiteral("MI_schrift"));
  AddItem(font, "MI_groesser", QStringLiteral("&größer"), this, &MainWindow::MI_groesser2Click);
  AddItem(font, "MI_schrift_kleiner", QStringLiteral("&kleiner"), this, &MainWindow::MI_kleinereschriftClick);
  QAction* insertSpace = PopupMenu1->addAction(QStringLiteral("&Leerstelle am Anfang jeder Zeile einfügen"));
  insertSpace->setObjectName(QStringLiteral("MI_leerstelle_einfuegen1"));
  // Both space entries share Leerstelle_neuClick and hand it their own action, which a plain
  // member pointer given to AddItem could not do. The pointer is captured by value because the
  // local variable is gone when the entry is chosen.
  connect(insertSpace, &QAction::triggered, this, [this, insertSpace] { Leerstelle_neuClick(insertSpace); });
  QAction* removeSpace = PopupMenu1->addAction(QStringLiteral("Leerstelle am Anfang jeder Zeile &entfernen"));
  removeSpace->setObjectName(QStringLiteral("MI_leerstelle_entfernen"));
  connect(removeSpace, &QAction::triggered, this, [this, removeSpace] { Leerstelle_neuClick(removeSpace); });
  QAction* search = AddItem(PopupMenu1, "MI_suchen", QStringLiteral("&Suchen"), this, &MainWindow::Bbr2Click,
                            QKeySequence(Qt::CTRL | Qt::Key_F));
  AddItem(PopupMenu1, "MI_umbruch", QStringLiteral("Überlange Zeilen &umbrechen"), this, &MainWindow::Bbr1Click);
  AddItem(PopupMenu1, "MI_zeilennr", QStringLiteral("&Zeilennummern (nicht) anzeigen"), this,
          &MainWindow::MI_zeilennrClick);
  AddItem(PopupMenu1, "MI_termine", QStringLiteral("Zeige &Termine"), this, &MainWindow::MI_termineClick);
  AddItem(PopupMenu1, "MI_addieren", QStringLiteral("&Addieren"), this, &MainWindow::MI_addierenClick);
  // Earlier texts of this sheet, from the history folder.
  AddItem(PopupMenu1, "MI_fassungen", QStringLiteral("&Frühere Fassungen …"), this, &MainWindow::MI_fassungenClick);
  // The short cuts work while the menu is closed, so the window carries them too.
  addAction(saveAs);
  addAction(search);

  // With this policy the editor emits a signal in place of handling the menu request itself. The
  // keyboard event that OpenMenuAtCaret sends to the editor takes the same way, so Shift+F10 and a
  // right click open the same menu. popup takes screen coordinates, hence the mapping.
  SynEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(SynEdit1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(SynEdit1->mapToGlobal(at)); });

  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  AddItem(PopupMenu2, "MenuItem1", QStringLiteral("Ü&ber ..."), this, &MainWindow::MenuItem1Click);
  AddItem(PopupMenu2, "MenuItem6", QStringLiteral("&Wer Kladdo macht (Homepage)"), this, &MainWindow::MenuItem6Click);
  AddItem(PopupMenu2, "MenuItem5", QStringLiteral("Kladdo-Seite (&Handbuch)"), this, &MainWindow::MenuItem5Click);
  AddItem(PopupMenu2, "MenuItem2", QStringLiteral("Beispiel &Geburtstagskalender"), this, &MainWindow::MenuItem2Click);
  AddItem(PopupMenu2, "MenuItem4", QStringLiteral("Beispiel auf&addieren"), this, &MainWindow::MenuItem4Click);
  PopupMenu2->addSeparator()->setObjectName(QStringLiteral("MenuItem7"));
  AddItem(PopupMenu2, "MenuItem3", QStringLiteral("&Versehentlich überschriebene Datei wieder zeigen"), this,
          &MainWindow::MenuItem3Click);

  // Panel2ReturnPressed calls click() on a button, so Return in the panel comes through these
  // connections too.
  connect(Panel2->plus(), &QPushButton::clicked, this, [this] { Button1Click(Panel2->plus()); });
  connect(Panel2->minus(), &QPushButton::clicked, this, [this] { Button1Click(Panel2->minus()); });
  connect(Panel2->reset(), &QPushButton::clicked, this, &MainWindow::Button2Click);
  connect(Panel2->ok(), &QPushButton::clicked, this, &MainWindow::Button3Click);
  connect(Panel2->insertSum(), &QPushButton::clicked, this, &MainWindow::Button4Click);
}

}  // namespace kladdo
