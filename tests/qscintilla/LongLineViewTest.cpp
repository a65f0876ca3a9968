// SPDX-License-Identifier: GPL-3.0-or-later
// A long line in the patched QScintilla: its layout after a change equals a
// layout made from scratch, the caret's column is counted as before, and the
// part of it on screen is drawn as if it were the whole line.
#include <gtest/gtest.h>

#include "BareEditor.h"
#include <Qsci/qsciscintilla.h>

#include <QImage>
#include <algorithm>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

namespace kladdo::testing {
namespace {

// Words of a note, umlauts, a euro sign and, if asked for, now and then a
// tab, on one line.
std::string LongText(std::size_t bytes, bool tabs = true) {
  static const char* const kWords[] = {"Einkaufen", "\xc3\x84pfel", "Birnen", "25,90 \xe2\x82\xac", "K\xc3\xa4se",
                                       "Wochenende", "Geburtstag", "J\xc3\xbcrgen", "Termin\t", "\xc3\xbc" "ber"};
  std::string text;
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    const std::string word = kWords[(i * 7 + i / 13) % 10];
    text += (tabs || word.back() != '\t') ? word : word.substr(0, word.size() - 1);
    text += ' ';
  }
  return text;
}

// --- the caret's column --------------------------------------------------------

struct ColumnCase {
  std::string text;
  long pos;
  long column;
};

TEST(LongLineColumn, CountsCharactersAndTabStopsUpToTheCaret) {
  const std::string a4095(4095, 'a');
  const std::vector<ColumnCase> cases = {
      {"abc", 3, 3},
      {"a\tb", 2, 8},
      {"a\tb", 3, 9},
      {"\xc3\x84pfel", 6, 5},
      {"\xc3\x84pfel", 1, 1},  // inside the first character
      {"x\xff\xfey", 4, 4},    // bytes that are not UTF-8 count one each
      {"ab\r\ncd", 3, 2},      // the line ends before its line end
      {"ab\r\ncd", 5, 1},
      {"\xe2\x82\xac\xe2\x82\xac", 6, 2},
      {"\xf0\x9f\x98\x80x", 5, 2},
      {a4095 + "\xc3\xa4" "b", 4098, 4097},           // a character across a block of 4096 bytes
      {std::string(4094, 'a') + "\xe2\x82\xac" "b", 4098, 4096},
      {a4095 + "\xe4" "b", 4097, 4097},               // a byte that is not UTF-8 at the block's end
      {std::string(5000, 'a') + "\tb", 5002, 5009},
      {std::string(9000, 'a') + "\n" + std::string(10, 'b'), 9006, 5},
  };
  auto editor = MakeEditor();
  for (const ColumnCase& c : cases) {
    SetText(*editor, c.text);
    EXPECT_EQ(Sci(*editor, S::SCI_GETCOLUMN, static_cast<unsigned long>(c.pos)), c.column)
        << "text of " << c.text.size() << " bytes, position " << c.pos;
  }
}

// --- laying out again after a change ---------------------------------------------

struct Change {
  const char* name;
  long pos;
  long deleted;
  std::string inserted;
};

// After each change, the x of every character of the line equals that in an
// editor that laid the changed text out from scratch.
void ExpectLayoutAsFromScratch(const char* face, long tolerance) {
  auto editor = MakeEditor(face);
  auto fresh = MakeEditor(face);
  SetText(*editor, LongText(30000));
  const long size = Sci(*editor, S::SCI_GETLENGTH);
  X(*editor, size);  // laid out
  const std::vector<Change> changes = {
      {"typed at the end", size, 0, "x"},
      {"typed again at the end", size + 1, 0, " Ende"},
      {"erased at the end", size + 5, 1, ""},
      {"typed in the middle of a word", 20001, 0, "\xc3\xa4"},
      {"erased in the middle", 12000, 7, ""},
      {"a tab typed late", 29000, 0, "\t"},
      {"typed early", 3000, 0, "Anfang "},
  };
  for (const Change& c : changes) {
    Sci(*editor, S::SCI_SETTARGETRANGE, static_cast<unsigned long>(c.pos), c.pos + c.deleted);
    editor->SendScintilla(S::SCI_REPLACETARGET, c.inserted.size(), c.inserted.c_str());
    const std::string text = Text(*editor);
    SetText(*fresh, text);
    const long length = static_cast<long>(text.size());
    long mismatches = 0;
    for (long pos = 0; pos <= length; pos = Sci(*editor, S::SCI_POSITIONAFTER, static_cast<unsigned long>(pos))) {
      const long have = X(*editor, pos);
      const long want = X(*fresh, pos);
      if (std::abs(have - want) > tolerance && ++mismatches <= 3)
        ADD_FAILURE() << c.name << ": x of " << pos << " is " << have << ", from scratch " << want;
      if (pos == length) break;
    }
    EXPECT_EQ(mismatches, 0) << c.name;
  }
}

TEST(LongLineLayout, AfterAChangeEqualsALayoutFromScratch) { ExpectLayoutAsFromScratch("Courier New", 0); }

TEST(LongLineLayout, AfterAChangeInAProportionalFontEqualsALayoutFromScratchToAPixel) {
  ExpectLayoutAsFromScratch("Liberation Sans", 1);
}

// A word that begins with an Arabic letter, in a line long enough to be
// measured again from shortly before an edit: the piece measured again then
// began with a right-to-left letter and was laid out as a right-to-left
// paragraph, a thousand pixels off.
TEST(LongLineLayout, AnEditInAWordBeginningRightToLeftEqualsALayoutFromScratch) {
  std::string text;
  for (int i = 0; i < 2125; ++i) text += "a ";
  const long word = static_cast<long>(text.size());
  text += "\xd9\x85" "abc def ";
  for (int i = 0; i < 300; ++i) text += "lorem ";
  for (const char* face : {"Courier New", "Liberation Sans"}) {
    SCOPED_TRACE(face);
    auto editor = MakeEditor(face);
    auto fresh = MakeEditor(face);
    SetText(*editor, text);
    X(*editor, static_cast<long>(text.size()));  // laid out
    // The word's second character goes.
    Sci(*editor, S::SCI_SETTARGETRANGE, static_cast<unsigned long>(word + 2), word + 3);
    editor->SendScintilla(S::SCI_REPLACETARGET, 0UL, "");
    const std::string changed = Text(*editor);
    SetText(*fresh, changed);
    const long length = static_cast<long>(changed.size());
    for (const long pos : {word, word + 2, word + 3, word + 6, length / 2 + 1, length}) {
      EXPECT_NEAR(X(*editor, pos), X(*fresh, pos), 1) << "position " << pos;
    }
  }
}

TEST(LongLineLayout, KeepsTheLineWholeWhenALineBreakIsTyped) {
  auto editor = MakeEditor();
  auto fresh = MakeEditor();
  const std::string text = LongText(30000);
  SetText(*editor, text);
  X(*editor, static_cast<long>(text.size()));
  editor->SendScintilla(S::SCI_INSERTTEXT, 15000UL, "\n");
  SetText(*fresh, Text(*editor));
  for (long pos : {0L, 5000L, 14999L, 15000L, 15001L, 20000L, static_cast<long>(text.size()) + 1}) {
    EXPECT_EQ(X(*editor, pos), X(*fresh, pos)) << pos;
    EXPECT_EQ(Sci(*editor, S::SCI_POINTYFROMPOSITION, 0, pos), Sci(*fresh, S::SCI_POINTYFROMPOSITION, 0, pos)) << pos;
  }
}

// --- drawing ------------------------------------------------------------------

// A long line scrolled to a character looks like the line from that
// character on, not scrolled: no word is lost, doubled or moved. (Without
// tabs: their stops count from the start of the line.)
TEST(LongLineDrawing, AScrolledLineShowsWhatIsThere) {
  const std::string text = LongText(30000, false);
  auto editor = MakeEditor();
  auto part = MakeEditor();
  SetText(*editor, text);
  ASSERT_EQ(X(*editor, 10) - X(*editor, 0), 120) << "characters of whole pixels";
  for (long start : {350L, 5000L, 12345L, 29500L}) {
    while ((static_cast<unsigned char>(text[static_cast<std::size_t>(start)]) & 0xc0) == 0x80) ++start;
    SetText(*part, text.substr(static_cast<std::size_t>(start)));
    Sci(*editor, S::SCI_SETXOFFSET, static_cast<unsigned long>(X(*editor, start) - X(*editor, 0)));
    const QImage scrolled = Drawn(*editor);
    const QImage unscrolled = Drawn(*part);
    EXPECT_TRUE(scrolled == unscrolled) << "scrolled to byte " << start;
    Sci(*editor, S::SCI_SETXOFFSET, 0);
  }
}

// Marks (indicators) that begin left of the window are drawn as when they
// are seen whole.
TEST(LongLineDrawing, MarksBeginningLeftOfTheWindowAreDrawnWhole) {
  const std::string text = LongText(30000);
  const int margin = 200;
  auto editor = MakeEditor("Courier New", 600);
  auto wider = MakeEditor("Courier New", 600 + margin);
  for (QsciScintilla* e : {editor.get(), wider.get()}) {
    SetText(*e, text);
    Sci(*e, S::SCI_INDICSETSTYLE, 8, S::INDIC_ROUNDBOX);
    Sci(*e, S::SCI_INDICSETFORE, 8, 0x0000ff);
    Sci(*e, S::SCI_INDICSETALPHA, 8, 255);
    Sci(*e, S::SCI_SETINDICATORCURRENT, 8);
    for (std::size_t found = text.find("K\xc3\xa4se"); found != std::string::npos; found = text.find("K\xc3\xa4se", found + 1))
      Sci(*e, S::SCI_INDICATORFILLRANGE, found, 6);
  }
  // Left edges in the middle of a mark, far into the line.
  for (std::size_t found : {text.find("K\xc3\xa4se", 20000), text.find("K\xc3\xa4se", 25000)}) {
    const long x = X(*editor, static_cast<long>(found) + 2) - X(*editor, 0);
    Sci(*editor, S::SCI_SETXOFFSET, static_cast<unsigned long>(x));
    Sci(*wider, S::SCI_SETXOFFSET, static_cast<unsigned long>(x - margin));
    const QImage cut = Drawn(*editor);
    const QImage whole = Drawn(*wider).copy(margin, 0, cut.width(), cut.height());
    EXPECT_TRUE(cut == whole) << "left edge at byte " << found + 2;
  }
}

}  // namespace

namespace {

// Dark pixels in the band of one line, and where they lie.
struct Ink {
  int count = 0, left = 1 << 30, right = -1;
};

Ink InkOfLine(const QImage& image, int line, int lineHeight) {
  Ink ink;
  for (int y = line * lineHeight; y < std::min((line + 1) * lineHeight, image.height()); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) {
        ++ink.count;
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
      }
  return ink;
}

// A line of Hebrew or Arabic words alone was not drawn at all; it is drawn
// from the left edge, as wide as Qt lays it out, like a line that mixes it
// with Latin letters. Such a line reads from the right: the caret at its
// start stands at its right end, at its end on the left.
TEST(RightToLeftDrawing, LinesOfRightToLeftWordsAreDrawn) {
  auto editor = MakeEditor();
  SetText(*editor, "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d\n"
                   "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85\n"
                   "Name: \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d und mehr");
  const int lineHeight = static_cast<int>(Sci(*editor, S::SCI_TEXTHEIGHT, 0));
  const QImage image = Drawn(*editor);
  for (int line = 0; line < 3; ++line) {
    SCOPED_TRACE("line " + std::to_string(line + 1));
    const long start = Sci(*editor, S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = Sci(*editor, S::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    const Ink ink = InkOfLine(image, line, lineHeight);
    const long left = std::min(X(*editor, start), X(*editor, end));
    const long right = std::max(X(*editor, start), X(*editor, end));
    EXPECT_GT(ink.count, 50) << "drawn";
    EXPECT_GT(right, left + 50) << "the line has its width";
    EXPECT_LE(ink.right, right + 2) << "within it";
    EXPECT_LE(ink.left, left + 4);
  }
}

}  // namespace

namespace {

// Backspace looks at the caret's column only where it may unindent: it still
// unindents where that is switched on, and deletes one character elsewhere.
TEST(LongLineKeys, BackspaceUnindentsOnlyWhereSwitchedOn) {
  struct Row {
    bool unindents;
    const char* after;
  };
  for (const Row row : {Row{true, "    x"}, Row{false, "       x"}}) {
    auto editor = MakeEditor();
    SetText(*editor, "        x");
    Sci(*editor, S::SCI_SETINDENT, 4);
    Sci(*editor, S::SCI_SETBACKSPACEUNINDENTS, row.unindents ? 1 : 0);
    Sci(*editor, S::SCI_GOTOPOS, 8);
    Sci(*editor, S::SCI_DELETEBACK);
    EXPECT_EQ(Text(*editor), row.after) << (row.unindents ? "unindents" : "deletes a space");
  }
}

}  // namespace
}  // namespace kladdo::testing
