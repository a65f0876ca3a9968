// Reaching the window by keyboard: Alt+digit for the sheets, access letters,
// Shift+F10, Ctrl+Tab out of the editor, the calculator panel, and Ctrl with
// the mouse wheel for the font size.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <set>

#include "AppFixture.h"
#include "app/CalculatorPanel.h"
#include "settings/SettingsFile.h"
#include "platform/TextEditor.h"

namespace kladdo::testing {
namespace {

using KeyboardTest = AppFixture;

void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(target, key, modifiers);
}

QWidget* Focus() { return QApplication::focusWidget(); }

TEST_F(KeyboardTest, AltDigitShowsTheSheetAndSavesLikeAClick) {
  PutSheet(3, "Blatt c\r\n");
  PutSheet(10, "Blatt k\r\n");
  MainWindow& w = Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.editor()->hasFocus(); }, 2000));
  Type("auf a getippt");
  Key(w.editor(), Qt::Key_3, Qt::AltModifier);
  EXPECT_EQ(w.currentSheet(), 3);
  EXPECT_EQ(w.editor()->Text(), "Blatt c");
  EXPECT_EQ(SheetFile(1), "auf a getippt\r\n") << "saved as by a click";
  EXPECT_EQ(w.sheetButton(3)->text(), QStringLiteral("c→"));
  EXPECT_EQ(w.sheetButton(1)->text(), QStringLiteral("a"));
  EXPECT_EQ(w.editor()->Text(), "Blatt c") << "the digit is not typed";

  // Alt+0 is the tenth sheet, "k"; it also works from the calculator's fields.
  Trigger("openCalculator");
  w.calculatorPanel()->sum()->setFocus();
  Key(w.calculatorPanel()->sum(), Qt::Key_0, Qt::AltModifier);
  EXPECT_EQ(w.currentSheet(), 10);
  EXPECT_EQ(w.editor()->Text(), "Blatt k");
  EXPECT_FALSE(w.calculatorPanel()->isVisible());
  EXPECT_EQ(w.calculatorPanel()->sum()->text(), QStringLiteral("0"));
}

TEST_F(KeyboardTest, TheButtonsHintsNameTheirKeys) {
  PutSheet(2, "Einkauf\r\n");
  MainWindow& w = Start();
  EXPECT_EQ(w.sheetButton(1)->toolTip(), QStringLiteral("Zeige Formular a\nAlt+1"));
  EXPECT_EQ(w.sheetButton(2)->toolTip(), QStringLiteral("Einkauf\nAlt+2"));
  EXPECT_EQ(w.sheetButton(9)->toolTip(), QStringLiteral("Zeige Formular i\nAlt+9"));
  EXPECT_EQ(w.sheetButton(10)->toolTip(), QStringLiteral("Zeige Formular k\nAlt+0"));
}

TEST_F(KeyboardTest, EveryMenuEntryHasItsOwnAccessLetter) {
  MainWindow& w = Start();
  QMenu* font = w.findChild<QAction*>(QStringLiteral("fontMenu"))->menu();
  for (QMenu* menu : {w.editorMenu(), font, w.helpMenu()}) {
    std::set<int> letters;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      const QKeySequence letter = QKeySequence::mnemonic(a->text());
      EXPECT_FALSE(letter.isEmpty()) << a->objectName().toStdString();
      EXPECT_TRUE(letters.insert(letter[0].toCombined()).second)
          << a->objectName().toStdString() << ": " << letter.toString().toStdString() << " twice";
    }
  }
}

TEST_F(KeyboardTest, AnAccessLetterRunsItsEntry) {
  MainWindow& w = Start();
  w.editor()->SetText("a\nb");
  w.editorMenu()->popup(w.mapToGlobal(QPoint(100, 100)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.editorMenu()->isVisible(); }, 2000));
  Key(w.editorMenu(), Qt::Key_L);  // "Leerstelle am Anfang jeder Zeile einfügen"
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.editor()->Text() == " a\n b"; }, 2000)) << w.editor()->Text();
  EXPECT_FALSE(w.editorMenu()->isVisible());
}

// Where the keyboard popup menu opens, in screen coordinates of the caret's line.
struct CaretLine {
  int top, bottom, x;
};

CaretLine CaretLineOnScreen(TextEditor& e) {
  const long caret = e.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
  const int x = static_cast<int>(e.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, caret));
  const int y = static_cast<int>(e.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, caret));
  const int height = static_cast<int>(e.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
  const QPoint top = e.viewport()->mapToGlobal(QPoint(x, y));
  return {top.y(), top.y() + height, top.x()};
}

// The Menu key as the X11 platform passes it on: a keyboard context-menu
// event to the window, which Qt hands to the focused control.
void MenuKey(QWidget* window) {
  const QPoint somewhere(5, 5);
  QContextMenuEvent event(QContextMenuEvent::Keyboard, somewhere, window->mapToGlobal(somewhere));
  QCoreApplication::sendEvent(window->windowHandle(), &event);
}

void OpenAndCloseByKey(MainWindow& w, QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers, QRect* opened) {
  if (key == Qt::Key_Menu)
    MenuKey(&w);
  else
    Key(target, key, modifiers);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.editorMenu()->isVisible(); }, 2000));
  *opened = w.editorMenu()->geometry();
  Key(w.editorMenu(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.editorMenu()->isVisible(); }, 2000));
}

TEST_F(KeyboardTest, ShiftF10OpensThePopupMenuBelowTheCaretsLine) {
  MainWindow& w = Start();
  const QRect screen = w.screen()->availableGeometry();
  w.setGeometry(screen.left() + 10, screen.top() + 10, 600, 400);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.editor()->hasFocus(); }, 2000));
  std::string text;
  for (int i = 0; i < 20; ++i) text += "Zeile " + std::to_string(i) + "\n";
  w.editor()->SetText(text);
  for (const int line : {2, 9}) {
    w.editor()->SetCaret(line, 4);
    const CaretLine caret = CaretLineOnScreen(*w.editor());
    QRect opened;
    OpenAndCloseByKey(w, w.editor(), Qt::Key_F10, Qt::ShiftModifier, &opened);
    EXPECT_EQ(opened.top(), caret.bottom) << "line " << line << ": the line stays in view";
    EXPECT_EQ(opened.left(), caret.x) << "line " << line;
  }
  EXPECT_EQ(w.editor()->Text(), text) << "nothing typed";
}

TEST_F(KeyboardTest, ThePopupMenuOpensAboveTheLineWhereBelowHasNoRoom) {
  MainWindow& w = Start();
  const QRect screen = w.screen()->availableGeometry();
  // The window's lower edge at the screen's lower edge, the caret on its last line.
  w.setGeometry(screen.left() + 10, screen.bottom() - 400, 600, 400);
  std::string text;
  for (int i = 0; i < 200; ++i) text += "Zeile " + std::to_string(i) + "\n";
  w.editor()->SetText(text);
  w.editor()->SetCaret(1, 3);
  const int lineHeight = static_cast<int>(w.editor()->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
  const int visible = static_cast<int>(w.editor()->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
  w.editor()->SetCaret(visible, 3);
  const CaretLine caret = CaretLineOnScreen(*w.editor());
  ASSERT_GT(caret.bottom + w.editorMenu()->sizeHint().height(), screen.bottom()) << "the test needs a low line";
  QRect opened;
  OpenAndCloseByKey(w, w.editor(), Qt::Key_Menu, Qt::NoModifier, &opened);
  EXPECT_EQ(opened.bottom() + 1, caret.top) << "above the line, not over it; line height " << lineHeight;
}

// Every button of the window, pressed from the keyboard, gives the keyboard
// back to the text: what is typed next is not lost.
TEST_F(KeyboardTest, AfterAButtonTheKeyboardIsBackInTheText) {
  MainWindow& w = Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.editor()->hasFocus(); }, 2000));
  for (int sheet = 1; sheet <= 10; ++sheet) {
    SCOPED_TRACE("sheet " + std::to_string(sheet));
    Key(w.editor(), Qt::Key_Tab, Qt::ControlModifier);
    for (int n = 1; n < sheet; ++n) Key(Focus(), Qt::Key_Tab);
    ASSERT_EQ(Focus(), w.sheetButton(sheet));
    Key(Focus(), Qt::Key_Space);
    EXPECT_EQ(w.currentSheet(), sheet);
    EXPECT_EQ(Focus(), w.editor());
    Type(std::string(1, static_cast<char>('0' + sheet % 10)));
  }
  for (int sheet = 1; sheet <= 10; ++sheet) {
    Key(w.editor(), static_cast<Qt::Key>(Qt::Key_0 + sheet % 10), Qt::AltModifier);
    EXPECT_EQ(w.editor()->Text(), std::string(1, static_cast<char>('0' + sheet % 10))) << "sheet " << sheet;
  }
}

// The help button: its menu takes the keyboard, a sample from it shows, and
// then the keyboard is in the text again.
TEST_F(KeyboardTest, AfterTheHelpMenuTheKeyboardIsBackInTheText) {
  MainWindow& w = Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.editor()->hasFocus(); }, 2000));
  Key(w.editor(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(Focus(), w.helpButton());
  Key(Focus(), Qt::Key_Space);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.helpMenu()->isVisible(); }, 2000));
  Key(w.helpMenu(), Qt::Key_G);  // "Beispiel Geburtstagskalender"
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.helpMenu()->isVisible(); }, 2000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Focus() == w.editor(); }, 2000));
  const std::string sample = w.editor()->Text();
  EXPECT_NE(sample.find("Paul Reuter"), std::string::npos) << "the sample is shown";
  Type("#");
  EXPECT_EQ(w.editor()->Text().size(), sample.size() + 1);
}

TEST_F(KeyboardTest, EscapeOnAButtonTakesTheKeyboardBackToTheText) {
  MainWindow& w = Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.editor()->hasFocus(); }, 2000));
  Key(w.editor(), Qt::Key_Tab, Qt::ControlModifier);
  Key(Focus(), Qt::Key_Tab);
  ASSERT_EQ(Focus(), w.sheetButton(2));
  Key(Focus(), Qt::Key_Escape);
  EXPECT_EQ(Focus(), w.editor());
  EXPECT_EQ(w.currentSheet(), 1) << "Escape is no click";
}

// The Menu key and Shift+F10 open the editor's menu from a button as well,
// below the caret's line; a text field keeps its own menu.
TEST_F(KeyboardTest, TheMenuKeysWorkOnEveryButton) {
  MainWindow& w = Start();
  const QRect screen = w.screen()->availableGeometry();
  w.setGeometry(screen.left() + 10, screen.top() + 10, 600, 400);
  Type("eins\nzwei\ndrei");
  Trigger("openCalculator");
  const CaretLine caret = CaretLineOnScreen(*w.editor());
  CalculatorPanel& panel = *w.calculatorPanel();
  for (QWidget* button : std::vector<QWidget*>{w.sheetButton(1), w.sheetButton(7), w.helpButton(), panel.plus(),
                                              panel.ok(), panel.insertSum()}) {
    for (const auto& [key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
             {Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}}) {
      SCOPED_TRACE(button->objectName().toStdString() + (key == Qt::Key_Menu ? " Menu" : " Shift+F10"));
      button->setFocus();
      ASSERT_EQ(Focus(), button);
      QRect opened;
      OpenAndCloseByKey(w, button, key, modifiers, &opened);
      EXPECT_EQ(opened.top(), caret.bottom);
    }
  }
  EXPECT_EQ(w.editor()->Text(), "eins\nzwei\ndrei");
  // The sum field: its own menu (copy and paste), not the editor's.
  panel.sum()->setFocus();
  MenuKey(&w);
  QMenu* own = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        own = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return own != nullptr;
      },
      2000));
  EXPECT_NE(own, w.editorMenu());
  own->close();
}

TEST_F(KeyboardTest, CtrlTabLeavesTheEditorTabStaysInIt) {
  MainWindow& w = Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.editor()->hasFocus(); }, 2000));
  Key(w.editor(), Qt::Key_Tab);
  EXPECT_EQ(w.editor()->Text(), "\t");
  EXPECT_EQ(Focus(), w.editor());
  Key(w.editor(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(Focus(), w.sheetButton(1));
  Key(w.sheetButton(1), Qt::Key_Tab);
  EXPECT_EQ(Focus(), w.sheetButton(2));
  // Space on a focused sheet button clicks it.
  Key(w.sheetButton(2), Qt::Key_Space);
  EXPECT_EQ(w.currentSheet(), 2);
  EXPECT_EQ(SheetFile(1), "\t\r\n");

  w.editor()->setFocus();
  Key(w.editor(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Focus(), w.helpButton()) << "backwards: the last control while the calculator is hidden";
  EXPECT_EQ(w.editor()->Text(), "");
}

TEST_F(KeyboardTest, TheCalculatorWorksByKeyboard) {
  MainWindow& w = Start();
  CalculatorPanel& panel = *w.calculatorPanel();
  Type("356,06\n12,50\n");
  Trigger("openCalculator");
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.editor()->hasFocus(); }, 2000));
  w.editor()->SetCaret(1, 1);

  // Backwards out of the editor lands on the panel's last button, "-".
  Key(w.editor(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Focus(), panel.minus());
  // The panel's own order, backwards: "Summe einügen", "Ok", "Zurücksetzen", the sum field.
  for (QWidget* expected :
       std::vector<QWidget*>{panel.insertSum(), panel.ok(), panel.reset(), panel.sum(), panel.value(), panel.plus()}) {
    Key(Focus(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), expected) << expected->objectName().toStdString();
  }
  // Return is "+": twice walks down the column; the keyboard stays in the panel.
  Key(Focus(), Qt::Key_Return);
  Key(Focus(), Qt::Key_Return);
  EXPECT_EQ(panel.sum()->text(), QStringLiteral(" 368,56  "));
  EXPECT_EQ(w.editor()->CaretLine(), 3);
  EXPECT_EQ(Focus(), panel.plus());
  // Return in the sum field is "+" as well, Enter on the keypad too.
  panel.sum()->setFocus();
  w.editor()->SetCaret(1, 1);
  Key(panel.sum(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(panel.sum()->text(), QStringLiteral(" 724,62  "));
  // Return on a focused button presses that button.
  panel.reset()->setFocus();
  Key(panel.reset(), Qt::Key_Return);
  EXPECT_EQ(panel.sum()->text(), QStringLiteral("0"));
  // Escape closes the panel; the keyboard goes back to the text.
  Key(panel.reset(), Qt::Key_Escape);
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(Focus(), w.editor());
  // No key reached the text; "+" on the line before the last appended one line.
  EXPECT_EQ(w.editor()->Text(), "356,06\n12,50\n\n");
}

TEST_F(KeyboardTest, EscapeInTheEditorClosesTheCalculator) {
  MainWindow& w = Start();
  Type("x");
  Trigger("openCalculator");
  ASSERT_TRUE(w.calculatorPanel()->isVisible());
  Key(w.editor(), Qt::Key_Escape);
  EXPECT_FALSE(w.calculatorPanel()->isVisible());
  EXPECT_EQ(w.editor()->Text(), "x");
}

TEST_F(KeyboardTest, TheCalculatorsButtonsHaveHints) {
  MainWindow& w = Start();
  CalculatorPanel& panel = *w.calculatorPanel();
  for (QPushButton* b : {panel.plus(), panel.minus(), panel.ok(), panel.insertSum(), panel.reset()})
    EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
  EXPECT_NE(panel.plus()->toolTip().indexOf(QStringLiteral("Eingabetaste")), -1);
  EXPECT_NE(panel.ok()->toolTip().indexOf(QStringLiteral("Esc")), -1);
}

void CtrlWheel(QWidget* viewport, int angle) {
  const QPointF at(50, 50);
  QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::ControlModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
}

TEST_F(KeyboardTest, CtrlWheelChangesTheFontSizeLikeTheMenuAndItIsStored) {
  MainWindow& w = Start();
  const int start = w.editor()->FontSize();
  CtrlWheel(w.editor()->viewport(), 120);
  EXPECT_EQ(w.editor()->FontSize(), start + 1);
  CtrlWheel(w.editor()->viewport(), 240);
  EXPECT_EQ(w.editor()->FontSize(), start + 3);
  // A fine wheel: two half steps make one.
  CtrlWheel(w.editor()->viewport(), -60);
  EXPECT_EQ(w.editor()->FontSize(), start + 3);
  CtrlWheel(w.editor()->viewport(), -60);
  EXPECT_EQ(w.editor()->FontSize(), start + 2);
  // The editor's own zoom is not used: it would be lost at the next start.
  EXPECT_EQ(w.editor()->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 0);
  ASSERT_TRUE(Close());
  window_.reset();
  MainWindow& again = Start();
  EXPECT_EQ(again.editor()->FontSize(), start + 2);
}

// However the size is changed, it stays within what the fixed-pitch face
// draws: "i" as wide as "M".
TEST_F(KeyboardTest, TheFontSizeStopsAtTheLargestSizeHoweverItIsChanged) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(DataDir())));
  SettingsFile([this] { return SettingsPath(); }).WriteIntSetting("form1.synedit1.font.size", 100000);
  MainWindow& w = Start();
  const int largest = TextEditor::kLargestFontSize;
  EXPECT_EQ(w.editor()->FontSize(), largest) << "a stored size beyond it";
  w.editor()->SetFontSize(largest - 2);
  CtrlWheel(w.editor()->viewport(), 10 * 120);
  EXPECT_EQ(w.editor()->FontSize(), largest) << "Ctrl+wheel";
  Trigger("fontLarger");
  EXPECT_EQ(w.editor()->FontSize(), largest) << "\"größer\"";
  Trigger("fontSmaller");
  EXPECT_EQ(w.editor()->FontSize(), largest - 1);
  const auto width = [&](const char* text) {
    return w.editor()->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, 0UL, text);
  };
  EXPECT_EQ(width("iiii"), width("MMMM"));
  ASSERT_TRUE(Close());
  EXPECT_EQ(SettingsFile([this] { return SettingsPath(); }).ReadIntSetting("form1.synedit1.font.size"), largest - 1);
}

TEST_F(KeyboardTest, CtrlWheelStopsAtTheSmallestSizeAsKleinerDoes) {
  MainWindow& w = Start();
  w.editor()->SetFontSize(2);
  CtrlWheel(w.editor()->viewport(), -360);
  EXPECT_EQ(w.editor()->FontSize(), 1);
}

}  // namespace
}  // namespace kladdo::testing
