// SPDX-License-Identifier: GPL-3.0-or-later
// A line with a Hebrew word in Kladdo's window: a letter selected with the
// keyboard shows selected where it is drawn, and a click on a letter puts the
// caret at the edge clicked nearest, as Qt's own text layout has them.
#include <gtest/gtest.h>

#include <QTest>

#include "AppFixture.h"
#include "QtLineLayout.h"
#include "app/MainWindow.h"
#include "platform/TextEditor.h"

namespace kladdo::testing {
namespace {

using S = QsciScintillaBase;

const std::string kShalom = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";  // שלום, from the right: ש ל ו ם

class RightToLeftSheetTest : public AppFixture {};

// Where Qt draws the characters from unit to end of a line in the editor's
// font: the columns a selection of them covers, from the text's start.
std::pair<int, int> QtColumns(TextEditor& editor, const QString& line, int unit, int end) {
  return QtLineLayout(line, editor.font(), editor.viewport()).SelectedColumns(unit, end);
}

TEST_F(RightToLeftSheetTest, KeysAndTheMouseFindTheLettersWhereTheyAreDrawn) {
  const std::string line = "Name: " + kShalom + " und mehr";
  PutSheet(1, line + "\r\nzweite Zeile\r\n");
  MainWindow& w = Start();
  TextEditor& editor = *w.editor();
  editor.setFocus();
  editor.setSelectionBackgroundColor(QColor(0, 0, 255));
  const QString text = QString::fromStdString(line);
  const long origin = editor.SendScintilla(S::SCI_POINTXFROMPOSITION, 0UL, 0L);
  const int top = static_cast<int>(editor.SendScintilla(S::SCI_POINTYFROMPOSITION, 0UL, 0L));
  const int height = static_cast<int>(editor.SendScintilla(S::SCI_TEXTHEIGHT, 0UL));

  // The caret behind the word's last letter (ם, drawn leftmost), then
  // Shift+Left selects that letter.
  QTest::keyClick(&editor, Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < 10; ++i) QTest::keyClick(&editor, Qt::Key_Right);
  QTest::keyClick(&editor, Qt::Key_Left, Qt::ShiftModifier);
  ASSERT_EQ(editor.SendScintilla(S::SCI_GETSELECTIONSTART), 12);
  ASSERT_EQ(editor.SendScintilla(S::SCI_GETSELECTIONEND), 14);
  editor.viewport()->repaint();
  const QImage shown = editor.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int left = -1, right = -1;
  for (int x = 0; x < shown.width(); ++x)
    for (int y = top; y < top + height; ++y)
      if (shown.pixel(x, y) == qRgb(0, 0, 255)) {
        if (left < 0) left = x;
        right = x;
        break;
      }
  const auto [qtLeft, qtRight] = QtColumns(editor, text, 9, 10);
  ASSERT_GE(qtLeft, 0);
  EXPECT_NEAR(left, origin + qtLeft, 1) << "the selection's left edge";
  EXPECT_NEAR(right, origin + qtRight, 1) << "its right edge";

  // A click into the right quarter of ש, the word's first letter, drawn
  // rightmost: the caret before it.
  const auto [shinLeft, shinRight] = QtColumns(editor, text, 6, 7);
  const int x = static_cast<int>(origin) + (shinLeft + 3 * shinRight) / 4;
  QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, QPoint(x, top + height / 2));
  EXPECT_EQ(editor.SendScintilla(S::SCI_GETCURRENTPOS), 6);
  // Typed there, the letter goes before ש, and the sheet keeps it.
  Type("\xd7\x90");
  ASSERT_TRUE(Close());
  EXPECT_EQ(SheetFile(1), "Name: \xd7\x90" + kShalom + " und mehr\r\nzweite Zeile\r\n");
}

}  // namespace
}  // namespace kladdo::testing
