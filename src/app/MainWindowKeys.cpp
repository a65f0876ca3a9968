// Keys beyond the editor's table: Alt+1 … Alt+0 for the sheets, Shift+F10 for
// the popup menu, Ctrl with the mouse wheel for the font size, and Return and
// Escape in the calculator panel. None of them is a key of the editor's table.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPushButton>

#include "app/CalculatorPanel.h"
#include "app/MainWindow.h"
#include "platform/TextEditor.h"

namespace kladdo {

QKeySequence MainWindow::SheetKey(int sheet) {
  // Alt+1 … Alt+9 for "a" … "i", Alt+0 for "k": the digit row from left to right.
  return QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_0 + sheet % 10));
}

void MainWindow::BuildKeys() {
  for (int n = 1; n <= SheetStore::kSheetCount; ++n) {
    auto* action = new QAction(this);
    action->setObjectName(QStringLiteral("SheetKey%1").arg(n));
    action->setShortcut(SheetKey(n));
    action->setShortcutContext(Qt::WindowShortcut);
    // Exactly what a click on the button does.
    connect(action, &QAction::triggered, sheetButton(n), &QAbstractButton::click);
    addAction(action);
  }

  auto* menuKey = new QAction(this);
  menuKey->setObjectName(QStringLiteral("MenuKey"));
  menuKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
  menuKey->setShortcutContext(Qt::WindowShortcut);
  connect(menuKey, &QAction::triggered, this, &MainWindow::OpenMenuAtCaret);
  addAction(menuKey);

  connect(SynEdit1, &TextEditor::fontSizeStepRequested, this, &MainWindow::SynEdit1FontSizeStep);
  connect(Panel2, &CalculatorPanel::returnPressed, this, &MainWindow::Panel2ReturnPressed);
  connect(Panel2, &CalculatorPanel::escapePressed, this, &MainWindow::Button3Click);
}

void MainWindow::OpenMenuAtCaret() {
  // What the window system does for the Menu key: a keyboard context-menu
  // event for the focused control, at its caret.
  QWidget* target = QApplication::focusWidget();
  if (!target || !isAncestorOf(target)) target = SynEdit1;
  const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
  QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
  QCoreApplication::sendEvent(target, &event);
}

void MainWindow::SynEdit1FontSizeStep(int steps) {
  for (; steps > 0; --steps) MI_groesser2Click();
  for (; steps < 0; ++steps) MI_kleinereschriftClick();
}

void MainWindow::Panel2ReturnPressed() {
  QWidget* focus = focusWidget();
  auto* button = qobject_cast<QPushButton*>(focus);
  if (!button || !Panel2->isAncestorOf(button)) button = Panel2->plus();
  button->click();
  // From the keyboard the next Return goes on in the panel (walking down a
  // column with "+"), so the focus stays where it was.
  if (Panel2->isVisible() && focus) focus->setFocus();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Escape in the editor closes the calculator as its "Ok" does.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && Panel2->isVisible()) {
    Button3Click();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace kladdo
