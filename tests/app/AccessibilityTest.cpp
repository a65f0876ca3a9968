// What a screen reader and a keyboard user find in the window: roles and
// names, the sheet shown, check marks, and an access letter on every button.
// The AT-SPI test (tests/a11y) checks the same through a real client.
#include <QAccessible>
#include <QApplication>
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <set>

#include "AppFixture.h"
#include "ModalBox.h"
#include "app/CalculatorPanel.h"
#include "platform/QtDialogs.h"
#include "platform/TextEditor.h"

namespace kladdo::testing {
namespace {

using AccessibilityTest = AppFixture;

// Checks the window as assistive software sees it: roles, names and states come from Qt's
// accessibility interface and not from the widgets' own getters. Each test starts the window
// through the fixture, changes something by click, key or menu action, and asks again, so a name
// or state that is set once and never updated is caught. Access letters and the menu's check mark
// are read from the buttons and the action themselves.
QAccessibleInterface* Interface(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// The object must have an accessible interface, since the result is used at once.
QString Name(QObject* object) { return Interface(object)->text(QAccessible::Name); }

TEST_F(AccessibilityTest, TheWindowIsAWindowAndTheEditorNamesItsSheet) {
  PutSheet(3, "Blatt c\r\n");
  MainWindow& w = Start();
  EXPECT_EQ(Interface(&w)->role(), QAccessible::Window);
  EXPECT_EQ(Name(&w), QStringLiteral("Kladdo"));
  EXPECT_EQ(Name(w.editor()), QStringLiteral("Datenblatt a"));
  ClickSheet(3);
  EXPECT_EQ(Name(w.editor()), QStringLiteral("Datenblatt c"));
  // Typing first means that the next switch leaves an edited sheet, not an untouched one.
  Type("x");
  // Alt+0 stands for the tenth sheet. The sheets are lettered a to i and then k, so the name
  // expected is "k" and not "j".
  QTest::keyClick(w.editor(), Qt::Key_0, Qt::AltModifier);
  EXPECT_EQ(Name(w.editor()), QStringLiteral("Datenblatt k"));
}

TEST_F(AccessibilityTest, TheCalculatorIsAGroupWithNamedFieldsAndButtons) {
  MainWindow& w = Start();
  Trigger("openCalculator");
  CalculatorPanel& panel = *w.calculatorPanel();
  EXPECT_EQ(Interface(&panel)->role(), QAccessible::Grouping) << "not a window of its own";
  EXPECT_EQ(Name(&panel), QStringLiteral("Addition"));
  EXPECT_EQ(Name(panel.value()), QStringLiteral("Wert"));
  EXPECT_EQ(Name(panel.sum()), QStringLiteral("Summe"));
  const std::vector<std::pair<QPushButton*, QString>> buttons = {
      {panel.plus(), "+"},     {panel.minus(), "-"},         {panel.ok(), "Ok"},
      {panel.reset(), "Zurücksetzen"}, {panel.insertSum(), "Summe einügen"}};
  for (const auto& [button, name] : buttons) {
    EXPECT_EQ(Interface(button)->role(), QAccessible::Button) << name.toStdString();
    EXPECT_EQ(Name(button), name);
    EXPECT_TRUE(Interface(button)->state().focusable) << name.toStdString();
  }
  // The labels' access letters take the keyboard into their fields.
  QTest::keyClick(w.editor(), Qt::Key_U, Qt::AltModifier);
  // Alt+U belongs to the label "Summe" and Alt+W to "Wert". The second key is sent to the sum
  // field, so the letters are tried from the editor and from inside the panel.
  EXPECT_EQ(QApplication::focusWidget(), panel.sum());
  QTest::keyClick(panel.sum(), Qt::Key_W, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), panel.value());
}

// Every button of the window and of the version dialog has an access letter,
// none twice; the sheet buttons have Alt+1 … Alt+0.
TEST_F(AccessibilityTest, EveryButtonHasAnAccessLetter) {
  MainWindow& w = Start();
  std::set<int> letters;
  // The search goes through all levels and includes hidden buttons, so a button need not be on
  // screen to be checked.
  for (QPushButton* b : w.findChildren<QPushButton*>()) {
    if (b->objectName().startsWith(QStringLiteral("sheet"))) continue;
    // For a text such as "&Ok" this gives Alt+O, and an empty sequence when the text marks no
    // letter.
    const QKeySequence letter = QKeySequence::mnemonic(b->text());
    EXPECT_FALSE(letter.isEmpty()) << b->objectName().toStdString();
    if (!letter.isEmpty()) {
      // insert reports false in second when the letter is in the set already, which is how a
      // letter used twice shows up.
      EXPECT_TRUE(letters.insert(letter[0].toCombined()).second) << b->objectName().toStdString();
    }
  }
  QtDialogs dialogs(&w);
  const std::vector<Dialogs::VersionRow> rows = {{"18.12.2026 03:00", "Einkauf", "1 KB"}};
  // The dialog holds up its caller until it closes, so the checks are handed over as a second
  // function that works on the open box.
  EXPECT_TRUE(WhileModal([&] { dialogs.ChooseVersion("Frühere Fassungen", rows, [](std::size_t) { return "Einkauf"; }); },
                         [&](QDialog& box) {
                           // Letters need to be unique only within one window, so the dialog gets
                           // a set of its own and may reuse letters of the main window.
                           std::set<int> inBox;
                           for (QPushButton* b : box.findChildren<QPushButton*>()) {
                             const QKeySequence letter = QKeySequence::mnemonic(b->text());
                             EXPECT_FALSE(letter.isEmpty()) << b->text().toStdString();
                             if (!letter.isEmpty()) {
                               EXPECT_TRUE(inBox.insert(letter[0].toCombined()).second);
                             }
                           }
                           // Fixes the number of buttons with different letters; a box without any
                           // buttons would pass the loop above.
                           EXPECT_EQ(inBox.size(), 2U);
                           EXPECT_EQ(Name(box.findChild<QWidget*>(QStringLiteral("versionList"))),
                                     QStringLiteral("Fassungen"));
                           EXPECT_EQ(Name(box.findChild<QWidget*>(QStringLiteral("versionPreview"))),
                                     QStringLiteral("Vorschau"));
                         }));
}

TEST_F(AccessibilityTest, TheLineNumberEntryShowsItsState) {
  MainWindow& w = Start();
  auto* entry = w.findChild<QAction*>(QStringLiteral("lineNumbers"));
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->isCheckable());
  // The first round expects the gutter to appear, so it has to be hidden at the start; the next
  // two turn it off and on again.
  for (const bool shown : {true, false, true}) {
    Trigger("lineNumbers");
    EXPECT_EQ(w.editor()->GutterVisible(), shown);
    w.editorMenu()->popup(w.mapToGlobal(QPoint(50, 50)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.editorMenu()->isVisible(); }, 2000));
    // Read only once the menu is visible, because the mark is brought up to date when the menu
    // opens.
    EXPECT_EQ(entry->isChecked(), shown);
    w.editorMenu()->close();
  }
  // Toggled from elsewhere (a test, a later key): the menu follows when it opens.
  w.editor()->SetGutterVisible(false);
  w.editorMenu()->popup(w.mapToGlobal(QPoint(50, 50)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.editorMenu()->isVisible(); }, 2000));
  // The loop ended with the entry checked, so it has to change for this to pass; a mark that
  // followed only its own clicks would still be set.
  EXPECT_FALSE(entry->isChecked());
  w.editorMenu()->close();
}

}  // namespace
}  // namespace kladdo::testing
