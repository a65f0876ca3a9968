// SPDX-License-Identifier: GPL-3.0-or-later
// The editor inside a window: the window's short cuts, the accessibility
// bridge, and the byte-level interface the main window relies on.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "EditorTestSupport.h"
#include "platform/ChangeBar.h"
#include "platform/EditorMarkers.h"

namespace kladdo::test {
namespace {

using S = QsciScintillaBase;

// QTest::keyClick first offers each key to the editor as a short-cut override. A key the editor
// does not claim goes to the window's action with that short cut; a claimed one is delivered to
// the editor and triggers no action. Ctrl+S and Ctrl+F take the first way, Ctrl+A the second.
TEST(EditorWindow, CtrlSAndCtrlFReachTheWindowsActions) {
  EditorWindow window;
  TextEditor& editor = *window.editor();
  auto addAction = [&](QKeySequence keys) {
    auto* action = new QAction(window.window());
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    window.window()->addAction(action);
    return action;
  };
  QAction* saveAs = addAction(QKeySequence(Qt::CTRL | Qt::Key_S));
  QAction* search = addAction(QKeySequence(Qt::CTRL | Qt::Key_F));
  // The window wants Ctrl+A as well, so a count of 0 further down shows that the editor takes
  // precedence, not merely that no action was there.
  QAction* selectAllOfWindow = addAction(QKeySequence(Qt::CTRL | Qt::Key_A));
  QSignalSpy saved(saveAs, &QAction::triggered), searched(search, &QAction::triggered),
      windowSelectAll(selectAllOfWindow, &QAction::triggered);
  SetMarked(editor, "ab|c");
  // A Qt::WindowShortcut fires only while its window is active, so without focus the counts below
  // would say nothing about the editor.
  ASSERT_TRUE(editor.hasFocus());

  QTest::keyClick(&editor, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saved.count(), 1);
  QTest::keyClick(&editor, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(searched.count(), 1);
  EXPECT_EQ(WithCaret(editor), "ab|c") << "the editor swallows neither key";

  // A key of the editor's table stays the editor's.
  QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(windowSelectAll.count(), 0);
  // Selecting all puts the caret at the start and the anchor at the end.
  EXPECT_EQ(WithCaret(editor), "|abc^");
}

TEST(EditorWindow, PlainAccessibilityWhileNobodyListensOwnBridgeForAScreenReader) {
  EditorWindow window;
  TextEditor& editor = *window.editor();
  editor.SetText("Haus\nMaus");
  editor.HighlightAll("haus");
  // Scintilla reports only the kinds of change whose bits are set in its event mask. These two
  // stand for text already inserted or deleted.
  const long completed = S::SC_MOD_INSERTTEXT | S::SC_MOD_DELETETEXT;
  ASSERT_FALSE(QAccessible::isActive());
  QAccessibleInterface* plain = QAccessible::queryAccessibleInterface(&editor);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->role(), QAccessible::EditableText);
  EXPECT_EQ(plain->textInterface(), nullptr);
  EXPECT_EQ(editor.SendScintilla(S::SCI_GETMODEVENTMASK) & completed, 0);

  // The kind of interface depends on this switch, so it is queried anew after each change instead
  // of reusing the earlier pointer.
  QAccessible::setActive(true);
  QAccessibleInterface* full = QAccessible::queryAccessibleInterface(&editor);
  ASSERT_NE(full, nullptr);
  ASSERT_NE(full->textInterface(), nullptr) << "the editor's own bridge";
  EXPECT_EQ(editor.SendScintilla(S::SCI_GETMODEVENTMASK) & completed, 0)
      << "no completed edits reach QScintilla's bridge, which would count from the start";
  // Everything keeps working with the bridge.
  editor.SetCaret(2, 1);
  Type(&editor, QStringLiteral("H"));
  EXPECT_EQ(editor.Text(), "Haus\nHMaus");
  // "Haus", the line end and "HMaus" make 4 + 1 + 5 = 10 characters, so the bridge has seen the
  // typed letter.
  EXPECT_EQ(full->textInterface()->characterCount(), 10);
  EXPECT_EQ(editor.changeBar().State(1), ChangeBar::LineState::Changed);
  // The caret stands after the typed "H", so Delete removes the "M" and turns "HMaus" into a
  // second "Haus" at bytes 5 to 9.
  Press(&editor, {Qt::Key_Delete});
  EXPECT_EQ(IndicatorRanges(editor, editor::kHighlightAllIndicator),
            (std::vector<std::pair<long, long>>{{0, 4}, {5, 9}}));

  QAccessible::setActive(false);
  QAccessibleInterface* again = QAccessible::queryAccessibleInterface(&editor);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->textInterface(), nullptr);
  EXPECT_EQ(editor.SendScintilla(S::SCI_GETMODEVENTMASK) & completed, 0);
}

TEST(EditorWindow, QScintillasChangeSignalsStillCome) {
  EditorWindow window;
  TextEditor& editor = *window.editor();
  QSignalSpy changed(&editor, &QsciScintilla::textChanged);
  QSignalSpy lines(&editor, &QsciScintilla::linesChanged);
  Type(&editor, QStringLiteral("ab"));
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(lines.count(), 0);
  // Return adds a line and Backspace takes it away again: two text changes on top of the two typed
  // letters, and two changes of the line count.
  PressAll(&editor, {{Qt::Key_Return}, {Qt::Key_Backspace}});
  EXPECT_EQ(changed.count(), 4);
  EXPECT_EQ(lines.count(), 2);
}

TEST(EditorWindow, TextStaysBytes) {
  EditorWindow window;
  TextEditor& editor = *window.editor();
  // The length is given because the text contains a zero byte, at which a plain C string would
  // end. The literal is split after \xDF because the following "e" would otherwise be read as
  // another hex digit.
  const std::string latin1(
      "Gr\xFC\xDF"
      "e\n\x00\xFF",
      8);
  editor.SetText(latin1);
  EXPECT_EQ(editor.Text(), latin1);
  editor.HighlightAll("\xFC");
  EXPECT_EQ(IndicatorRanges(editor, editor::kHighlightAllIndicator), (std::vector<std::pair<long, long>>{{2, 3}}));
}

TEST(EditorWindow, SetCaretKeepsItsColumnPastShortLines) {
  EditorWindow window;
  TextEditor& editor = *window.editor();
  editor.SetText("Summe 12\nab\nSumme 13");
  editor.SetCaret(2, 7);
  EXPECT_EQ(editor.CaretLine(), 2);
  EXPECT_EQ(editor.CaretColumn(), 7);
  // Columns count from 1 and bytes from 0, so column 7 is byte 6, just behind "Summe ".
  editor.SetCaret(3, 7);
  EXPECT_EQ(editor.CaretByteInLine(), 6);
}

TEST(EditorWindow, ASheetNewlyInTheEditorHasNoBookmarks) {
  EditorWindow window;
  TextEditor& editor = *window.editor();
  SetMarked(editor, "a\nb|");
  Press(&editor, {Qt::Key_4, Qt::ControlModifier | Qt::ShiftModifier});
  // The result is a bit mask of all markers on the line, so equality also rules out any other
  // marker there.
  EXPECT_EQ(editor.SendScintilla(S::SCI_MARKERGET, 1UL), 1L << 4);
  editor.SetText("x\ny\nz");
  // With no bookmark 4 left there is nowhere to jump, and the caret stays in the first line.
  Press(&editor, {Qt::Key_4, Qt::ControlModifier});
  EXPECT_EQ(editor.CaretLine(), 1);
  EXPECT_EQ(editor.SendScintilla(S::SCI_MARKERNEXT, 0UL, editor::kBookmarkMask), -1);
}

}  // namespace
}  // namespace kladdo::test

namespace kladdo::test {
namespace {

TEST(EditorWindow, HorizontalScrollBarOnlyForALineWiderThanTheView) {
  EditorWindow window(QSize(600, 400));
  TextEditor& editor = *window.editor();
  QScrollBar* bar = editor.horizontalScrollBar();
  // repaint() paints at once instead of queueing a paint event; processEvents() then handles
  // whatever the painting has posted. The scroll bar is looked at only after both.
  const auto settled = [&] {
    editor.viewport()->repaint();
    QCoreApplication::processEvents();
  };
  settled();
  EXPECT_FALSE(bar->isVisible()) << "empty sheet";
  editor.SetText("kurz\nauch kurz");
  settled();
  EXPECT_FALSE(bar->isVisible()) << "short lines";
  editor.SetText("kurz\n" + std::string(300, 'x'));
  settled();
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 2000)) << "a line wider than the view";
  editor.SetText("wieder kurz");
  settled();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, 2000)) << "the next sheet starts anew";
}

}  // namespace
}  // namespace kladdo::test
