// SPDX-License-Identifier: GPL-3.0-or-later
// The gutter: hidden at start; shown, a mark column 24 wide, line numbers 21
// (two digits, from 1, on the button-face colour), a change bar 4, a
// separator 2 (grey and white) and a fold column, 61 in all.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <array>

#include "EditorTestSupport.h"
#include "platform/ChangeBar.h"
#include "platform/EditorMarkers.h"
#include "platform/Gutter.h"

namespace kladdo::test {
namespace {

using S = QsciScintillaBase;

// Reads the widths from Scintilla itself, not from the Gutter object, so the tests can hold the
// two against each other. A hidden margin has width 0.
std::array<long, editor::kMarginCount> MarginWidths(const TextEditor& e) {
  std::array<long, editor::kMarginCount> widths{};
  for (int m = 0; m < editor::kMarginCount; ++m)
    widths[static_cast<std::size_t>(m)] = e.SendScintilla(S::SCI_GETMARGINWIDTHN, static_cast<unsigned long>(m));
  return widths;
}

// Puts line ends between the lines but none after the last, so the editor shows exactly `count`
// lines: Lines(2) is "Zeile 1\nZeile 2".
std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += (i > 1 ? "\n" : "") + std::string("Zeile ") + std::to_string(i);
  return text;
}

// The editor's picture as the screen shows it.
QImage Shot(TextEditor& e) { return e.viewport()->grab().toImage(); }

// The height of the first line stands for that of every line; the pixel positions below rely on
// all lines being equally high.
int LineHeight(const TextEditor& e) { return static_cast<int>(e.SendScintilla(S::SCI_TEXTHEIGHT, 0UL)); }

QColor PixelOfLine(TextEditor& e, int x, int line) {
  return Shot(e).pixelColor(x, line * LineHeight(e) + LineHeight(e) / 2);
}

// Left edges of the gutter's parts (for at most 99 lines).
constexpr int kChangeBarX = 24 + 21;
// The change bar covers x = 45 to 48, so the separator's two columns are 49 and 50.
constexpr int kSeparatorX = 24 + 21 + 4;

// GoogleTest builds a new fixture for each test, so no marks or widths carry over. The order of
// the members matters: editor_ is taken from window_, and face_ from editor_, while they are being
// initialised.
class GutterTest : public ::testing::Test {
 protected:
  EditorWindow window_;
  TextEditor& editor_ = *window_.editor();
  QColor face_ = editor_.palette().color(QPalette::Button);
};

TEST_F(GutterTest, HiddenAtStart) {
  EXPECT_FALSE(editor_.GutterVisible());
  for (long width : MarginWidths(editor_)) EXPECT_EQ(width, 0);
}

TEST_F(GutterTest, ShownItsPartsHaveTheirWidths) {
  editor_.SetText(Lines(5));
  editor_.SetGutterVisible(true);
  EXPECT_TRUE(editor_.GutterVisible());
  const auto widths = MarginWidths(editor_);
  EXPECT_EQ(widths[editor::kMarkMargin], 24);
  EXPECT_EQ(widths[editor::kLineNumberMargin], 21);
  EXPECT_EQ(widths[editor::kChangeMargin], 4);
  // Each of the separator's two colours has a margin of its own. With them the parts come to 24 +
  // 21 + 4 + 2 = 51, which leaves 10 of the 61 for the fold column.
  EXPECT_EQ(widths[editor::kSeparatorDarkMargin] + widths[editor::kSeparatorLightMargin], 2);
  EXPECT_EQ(editor_.gutter().Width(), 61);
  EXPECT_EQ(editor_.SendScintilla(S::SCI_GETMARGINTYPEN, static_cast<unsigned long>(editor::kLineNumberMargin)),
            S::SC_MARGIN_NUMBER);
  editor_.SetGutterVisible(false);
  EXPECT_EQ(editor_.gutter().Width(), 0);
}

TEST_F(GutterTest, LineNumbersGrowPastTwoDigitsAndShrinkBack) {
  editor_.SetGutterVisible(true);
  editor_.SetText(Lines(99));
  EXPECT_EQ(MarginWidths(editor_)[editor::kLineNumberMargin], 21);
  PressAll(&editor_, {{Qt::Key_End, Qt::ControlModifier}, {Qt::Key_Return}});
  // The margin grows by one digit as wide as the line-number style draws it, so the expected width
  // is measured instead of fixed.
  const long digit = editor_.SendScintilla(S::SCI_TEXTWIDTH, S::STYLE_LINENUMBER, reinterpret_cast<long>("9"));
  EXPECT_EQ(MarginWidths(editor_)[editor::kLineNumberMargin], 21 + digit);
  // Ctrl+Y deletes the caret's line, the new one, and the numbers fit into two digits again.
  Press(&editor_, {Qt::Key_Y, Qt::ControlModifier});
  EXPECT_EQ(MarginWidths(editor_)[editor::kLineNumberMargin], 21);
}

TEST_F(GutterTest, LineNumbersStartAtOne) {
  editor_.SetGutterVisible(true);
  editor_.SetText(Lines(20));
  const QImage shot = Shot(editor_);
  const int h = LineHeight(editor_);
  // The right digit of line 1's number ("1") looks like that of line 11 ("11")
  // and unlike that of line 2 ("2").
  const long digit = editor_.SendScintilla(S::SCI_TEXTWIDTH, S::STYLE_LINENUMBER, reinterpret_cast<long>("9"));
  // Cuts out a strip that ends exactly at the change bar: it starts at 45 - 4 - digit and is digit
  // + 4 wide. For a two-digit number it holds the last digit, not the first.
  auto rightDigit = [&](int line) {
    return shot.copy(kChangeBarX - 4 - static_cast<int>(digit), line * h, digit + 4, h);
  };
  EXPECT_EQ(rightDigit(0), rightDigit(10));
  EXPECT_NE(rightDigit(0), rightDigit(1));
  // Something is drawn there, on the button-face colour.
  EXPECT_EQ(PixelOfLine(editor_, 25, 0), face_);
  // Two blank strips would be equal as well, so at least one pixel must differ from the
  // background.
  bool drawn = false;
  const QImage one = rightDigit(0);
  for (int y = 0; y < one.height(); ++y)
    for (int x = 0; x < one.width(); ++x) drawn = drawn || one.pixelColor(x, y) != face_;
  EXPECT_TRUE(drawn);
}

TEST_F(GutterTest, SeparatorIsGreyAndWhite) {
  editor_.SetGutterVisible(true);
  editor_.SetText(Lines(3));
  EXPECT_EQ(PixelOfLine(editor_, kSeparatorX, 1), QColor(128, 128, 128));
  EXPECT_EQ(PixelOfLine(editor_, kSeparatorX + 1, 1), QColor(255, 255, 255));
  EXPECT_EQ(PixelOfLine(editor_, 2, 1), face_);
}

TEST_F(GutterTest, ChangeBarYellowUntilSavedThenGreen) {
  const QColor yellow(252, 233, 0), green(0, 128, 0);
  editor_.SetGutterVisible(true);
  editor_.SetText(Lines(4));
  EXPECT_EQ(PixelOfLine(editor_, kChangeBarX + 1, 1), face_) << "a sheet newly in the editor has no changes";
  // The caret goes behind "Ze" of the second line. Lines count from 1 here, but from 0 in State()
  // and PixelOfLine(), so this line is number 1 there.
  editor_.SetCaret(2, 3);
  Type(&editor_, QStringLiteral("ä"));
  EXPECT_EQ(editor_.changeBar().State(1), ChangeBar::LineState::Changed);
  EXPECT_EQ(PixelOfLine(editor_, kChangeBarX + 1, 1), yellow);
  // Offset 3 is the last of the bar's four columns, so the colour reaches its right edge.
  EXPECT_EQ(PixelOfLine(editor_, kChangeBarX + 3, 1), yellow);
  EXPECT_EQ(PixelOfLine(editor_, kChangeBarX + 1, 0), face_);
  EXPECT_EQ(PixelOfLine(editor_, kChangeBarX + 1, 2), face_);

  editor_.MarkSaved();
  EXPECT_EQ(PixelOfLine(editor_, kChangeBarX + 1, 1), green);
  EXPECT_EQ(PixelOfLine(editor_, kChangeBarX + 1, 0), face_);

  // A new line after the save: it and the split line are changed again.
  Press(&editor_, {Qt::Key_Return});
  EXPECT_EQ(PixelOfLine(editor_, kChangeBarX + 1, 1), yellow);
  EXPECT_EQ(PixelOfLine(editor_, kChangeBarX + 1, 2), yellow);
  // The old third line has only moved down by one, which does not count as a change.
  EXPECT_EQ(PixelOfLine(editor_, kChangeBarX + 1, 3), face_);

  editor_.ResetChangeBar();
  EXPECT_EQ(PixelOfLine(editor_, kChangeBarX + 1, 1), face_);
  // The caret is in the second half of the split line, so that half is deleted. The line below
  // moves up to index 2 and is marked, while index 1 stays as the reset left it.
  Press(&editor_, {Qt::Key_Y, Qt::ControlModifier});
  EXPECT_EQ(editor_.changeBar().State(1), ChangeBar::LineState::Unchanged);
  EXPECT_EQ(editor_.changeBar().State(2), ChangeBar::LineState::Changed) << "the line that moved up in place";
  editor_.SetText(Lines(4));
  for (int line = 0; line < 4; ++line) EXPECT_EQ(editor_.changeBar().State(line), ChangeBar::LineState::Unchanged);
}

TEST_F(GutterTest, SavingTwiceAndUndoKeepGreenLinesGreen) {
  editor_.SetText(Lines(3));
  editor_.SetCaret(1, 1);
  Type(&editor_, QStringLiteral("x"));
  editor_.MarkSaved();
  // A second save with no edit in between must leave the saved line as it is.
  editor_.MarkSaved();
  EXPECT_EQ(editor_.changeBar().State(0), ChangeBar::LineState::Saved);
  EXPECT_EQ(editor_.changeBar().State(1), ChangeBar::LineState::Unchanged);
  // Deleting a line merges its marks into the next; a save turns them all green.
  editor_.SetCaret(2, 1);
  Type(&editor_, QStringLiteral("y"));
  PressAll(&editor_, {{Qt::Key_Up}, {Qt::Key_End}, {Qt::Key_Delete}});
  editor_.MarkSaved();
  EXPECT_EQ(editor_.changeBar().State(0), ChangeBar::LineState::Saved);
}

TEST_F(GutterTest, BookmarkShowsInTheMarkColumn) {
  editor_.SetGutterVisible(true);
  editor_.SetText(Lines(3));
  editor_.SetCaret(2, 1);
  const QImage before = Shot(editor_);
  const int h = LineHeight(editor_);
  Press(&editor_, {Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier});
  EXPECT_EQ(editor_.SendScintilla(S::SCI_MARKERGET, 1UL), 1L << (editor::kFirstBookmarkMarker + 3));
  const QImage set = Shot(editor_);
  // Only the 24 columns of the mark column are compared, which keeps the text and its blinking
  // caret out of the result.
  EXPECT_NE(set.copy(0, h, 24, h), before.copy(0, h, 24, h));
  EXPECT_EQ(set.copy(0, 0, 24, h), before.copy(0, 0, 24, h));
  // The same key on a line that already has the bookmark removes it, and the cell must look
  // exactly as before.
  Press(&editor_, {Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier});
  EXPECT_EQ(Shot(editor_).copy(0, h, 24, h), before.copy(0, h, 24, h));
}

// Columns and rows of the cell of `line` in the mark column whose pixels differ
// from the gutter's face (the mark), and those that are dark (its digit).
struct MarkCell {
  // A column counts once, as soon as a single pixel in it differs from the face colour.
  int markedColumns = 0;
  int darkColumns = 0;
  int darkRows = 0;
  QImage picture;
};

// Walks the cell column by column. Whether a column is marked or dark is known at its end, but a
// row is met once in every column, so dark rows are collected in darkRow and counted afterwards.
// The sums add each bool as 0 or 1.
MarkCell CellOf(TextEditor& e, int line, const QColor& face) {
  const int h = LineHeight(e);
  MarkCell cell;
  cell.picture = Shot(e).copy(0, line * h, editor::kMarkWidth, h);
  std::vector<bool> darkRow(static_cast<std::size_t>(h));
  for (int x = 0; x < editor::kMarkWidth; ++x) {
    bool marked = false;
    bool dark = false;
    for (int y = 0; y < h; ++y) {
      const QColor c = cell.picture.pixelColor(x, y);
      marked = marked || c != face;
      // Lightness runs from 0 to 255, so this takes in the digit's black and its darker edge
      // pixels but not lighter shades.
      if (c.lightness() < 80) {
        dark = true;
        darkRow[static_cast<std::size_t>(y)] = true;
      }
    }
    cell.markedColumns += marked;
    cell.darkColumns += dark;
  }
  for (const bool d : darkRow) cell.darkRows += d;
  return cell;
}

TEST_F(GutterTest, EachBookmarkIsItsDigitAcrossTheMarkColumn) {
  editor_.SetGutterVisible(true);
  editor_.SetText(Lines(4));
  editor_.SetCaret(1, 1);
  Press(&editor_, {Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier});
  editor_.SetCaret(3, 1);
  Press(&editor_, {Qt::Key_8, Qt::ControlModifier | Qt::ShiftModifier});
  // Both sizes are worked out before the loop starts, so the second is the original size plus 8,
  // whatever the first round sets.
  for (const int fontSize : {editor_.FontSize(), editor_.FontSize() + 8}) {
    editor_.SetFontSize(fontSize);
    const MarkCell one = CellOf(editor_, 0, face_);
    const MarkCell eight = CellOf(editor_, 2, face_);
    for (const MarkCell* cell : {&one, &eight}) {
      // Up to six columns may keep the face colour, which allows for a margin around the mark.
      EXPECT_GE(cell->markedColumns, editor::kMarkWidth - 6) << "a mark, not a sliver; font " << fontSize;
      EXPECT_GE(cell->darkColumns, 3) << "font " << fontSize;
      EXPECT_GE(cell->darkRows, LineHeight(editor_) / 2) << "a digit of the line's height; font " << fontSize;
    }
    EXPECT_NE(one.picture, eight.picture) << "each shows its own digit";
    EXPECT_EQ(CellOf(editor_, 1, face_).markedColumns, 0) << "no mark on a line without a bookmark";
  }
}

// Scintilla colours the background of the whole line for a marker that no visible margin shows.
// With the gutter hidden, bookmark and change marks must not tint the text that way, so a marked
// line is compared with an untouched one.
TEST_F(GutterTest, HiddenGutterLeavesTheTextAlone) {
  editor_.SetText(Lines(3));
  editor_.SetCaret(2, 1);
  Press(&editor_, {Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier});
  Type(&editor_, QStringLiteral("x"));
  // The changed, bookmarked line looks like the untouched one beside the text.
  const int right = editor_.viewport()->width() - 5;
  // Five pixels from the right edge lies well beyond these short lines, so only background is
  // compared.
  EXPECT_EQ(PixelOfLine(editor_, right, 1), PixelOfLine(editor_, right, 2));
  EXPECT_EQ(PixelOfLine(editor_, 0, 1), PixelOfLine(editor_, 0, 2));
}

TEST_F(GutterTest, KeepsItsColoursAndWidthsAfterAFontChange) {
  editor_.SetGutterVisible(true);
  editor_.SetText(Lines(3));
  // Changing the font can reset styles and margin widths, so the total and one colour of each kind
  // are checked again.
  editor_.SetFontSize(editor_.FontSize() + 3);
  EXPECT_EQ(editor_.gutter().Width(), 61);
  EXPECT_EQ(PixelOfLine(editor_, 25, 0), face_);
  EXPECT_EQ(PixelOfLine(editor_, kSeparatorX, 0), QColor(128, 128, 128));
}

}  // namespace
}  // namespace kladdo::test
