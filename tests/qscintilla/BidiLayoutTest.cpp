// SPDX-License-Identifier: GPL-3.0-or-later
// Lines with Hebrew or Arabic words: the caret, a click, a selection and the
// search marks stand where Qt's own text layout puts the characters of the
// line, laid out as a paragraph from left to right as the editor draws it.
// Qt's layout is the oracle; it is asked here, not in the editor.
#include <gtest/gtest.h>

#include "BareEditor.h"
#include "QtLineLayout.h"

#include <QPainter>
#include <QTextLayout>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kladdo::testing {
namespace {

const std::string kShalom = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";                      // שלום
const std::string kOlam = "\xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d";                        // עולם
const std::string kMarhaba = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7";              // مرحبا
const std::string kSalam = "\xd8\xa7\xd9\x84\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85";        // السلام (lam-alef)
const std::string kVowelled = "\xd9\x85\xd9\x8e\xd8\xb1\xd9\x92\xd8\xad\xd9\x8e\xd8\xa8\xd9\x8b\xd8\xa7";  // مَرْحَبًا

struct Sample {
  const char* name;
  std::string bytes;
};

std::string LongHebrew() {
  std::string line;
  for (int i = 0; i < 40; ++i) line += kShalom + " " + kOlam + " ";
  return line + "x";
}

std::vector<Sample> Samples() {
  return {
      {"a Hebrew word among German", "Name: " + kShalom + " und mehr"},
      {"Hebrew only", kShalom + " " + kOlam},
      {"Arabic only", kMarhaba + " " + kSalam},
      {"numbers among Arabic", "Tel. " + kMarhaba + " 123 " + kSalam + "!"},
      {"brackets", "(" + kShalom + ") x [" + kOlam + " 12] y"},
      {"beginning right to left", kShalom + " abc " + kOlam + " 3.5"},
      {"vowel marks", "x " + kVowelled + " y"},
      {"umlauts and an emoji", "\xc3\xa4 " + kShalom + " \xf0\x9f\x91\x8d " + kOlam + " \xc3\xbc"},
      // Longer than the pieces a line is drawn in: the words must still read
      // from the right across the whole line.
      {"a long line of Hebrew words", LongHebrew()},
  };
}

// Qt's layout of one line as the editor draws it, and the byte each UTF-16
// unit begins at.
struct QtLine {
  QtLineLayout qt;
  QString text;
  std::vector<long> byteOf;  // one more, for the end
  QTextLayout* layout;
  QTextLine line;

  QtLine(const QString& text_, const QFont& font, QPaintDevice* device)
      : qt(text_, font, device), text(text_), layout(qt.layout.get()), line(qt.line) {}

  int UnitOf(long byte) const {
    return static_cast<int>(std::lower_bound(byteOf.begin(), byteOf.end(), byte) - byteOf.begin());
  }
};

QFont EditorFont(const char* face) {
  QFont font(QString::fromLatin1(face));
  font.setStyleStrategy(QFont::NoAntialias);
  font.setPointSize(15);
  return font;
}

QtLine LayOut(const std::string& bytes, const char* face, QPaintDevice* device) {
  QtLine out(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())), EditorFont(face), device);
  long byte = 0;
  for (int unit = 0; unit < out.text.size(); ++unit) {
    out.byteOf.push_back(byte);
    if (out.text[unit].isHighSurrogate()) continue;
    const char32_t c = out.text[unit].unicode();
    byte += out.text[unit].isLowSurrogate() ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
  }
  out.byteOf.push_back(byte);
  return out;
}

// Where Qt draws a character (with its marks, from unit to end): the columns
// a selection of it alone covers. Empty where Qt draws nothing for it alone.
struct Cell {
  double left = 0;
  double right = 0;
  bool drawn = false;
};

Cell QtCell(const QtLine& qt, int unit, int end) {
  const auto [left, right] = qt.qt.SelectedColumns(unit, end);
  return Cell{static_cast<double>(left), static_cast<double>(right + 1), left >= 0};
}

// Each caret stop of the line: between two characters Qt draws side by side
// the caret stands at the edge they share; elsewhere (where a run that reads
// one way meets one that reads the other, and at the line's end) where Qt's
// QTextLine::cursorToX puts it. Positions inside a cluster Qt does not stop
// in (a letter and its vowel mark) are left out. In a ligature (lam-alef)
// Qt draws each letter over the whole glyph and its cursorToX leaves the
// glyph; there the caret must only stand within the two letters' glyphs.
// x from the text's start.
// Of a long line only the stops from a byte on.
void CheckCaret(QsciScintilla& editor, const std::string& bytes, const char* face, long xOffset = 0,
                long fromByte = 0) {
  const QtLine qt = LayOut(bytes, face, editor.viewport());
  std::vector<int> stops;
  for (int unit = qt.UnitOf(fromByte); unit <= qt.text.size(); ++unit)
    if (unit == qt.text.size() || qt.layout->isValidCursorPosition(unit)) stops.push_back(unit);
  std::vector<Cell> cells;
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) cells.push_back(QtCell(qt, stops[i], stops[i + 1]));
  const auto overlap = [](const Cell& a, const Cell& b) {
    return a.drawn && b.drawn && std::min(a.right, b.right) - std::max(a.left, b.left) > 1.5;
  };
  // Qt draws the second letter of a ligature over the whole glyph, or not
  // at all on its own.
  const auto inLigature = [&](std::size_t i) {
    return !cells[i].drawn || (i > 0 && overlap(cells[i - 1], cells[i])) ||
           (i + 1 < cells.size() && overlap(cells[i], cells[i + 1]));
  };
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const long pos = qt.byteOf[static_cast<std::size_t>(stops[i])];
    const double x = static_cast<double>(X(editor, pos) + xOffset);
    if (i > 0 && i < cells.size() && (inLigature(i - 1) || inLigature(i))) {
      double left = 1e9, right = -1e9;
      for (std::size_t k = i > 1 ? i - 2 : 0; k <= i + 1 && k < cells.size(); ++k)
        if (cells[k].drawn) {
          left = std::min(left, cells[k].left);
          right = std::max(right, cells[k].right);
        }
      EXPECT_GE(x, left - 1.5) << "byte " << pos << " in a ligature";
      EXPECT_LE(x, right + 1.5) << "byte " << pos << " in a ligature";
      continue;
    }
    double expected = qt.line.cursorToX(stops[i]);
    if (i > 0 && i < cells.size() && cells[i - 1].drawn && cells[i].drawn) {
      const Cell& a = cells[i - 1];
      const Cell& b = cells[i];
      // Arabic letters Qt draws a few pixels apart: the caret in between.
      const double gapLeft = std::min(a.right, b.right);
      const double gapRight = std::max(a.left, b.left);
      if (gapRight - gapLeft < 6) {
        EXPECT_GE(x, gapLeft - 1.5) << "byte " << pos << " between two letters";
        EXPECT_LE(x, gapRight + 1.5) << "byte " << pos << " between two letters";
        continue;
      }
    }
    EXPECT_NEAR(x, expected, 1.5) << "byte " << pos;
  }
}

TEST(RightToLeftCaret, StandsWhereQtPutsIt) {
  for (const char* face : {"Courier New", "Liberation Sans"})
    for (const Sample& text : Samples()) {
      SCOPED_TRACE(std::string(face) + ", " + text.name);
      auto editor = MakeEditor(face, 900);
      SetText(*editor, text.bytes);
      CheckCaret(*editor, text.bytes, face);
    }
}

// After an edit, also where a line of over 4,000 bytes is measured again
// only from shortly before the edit.
TEST(RightToLeftCaret, StandsWhereQtPutsItAfterAnEdit) {
  std::string longLine;
  for (int i = 0; i < 2125; ++i) longLine += "a ";
  struct Edit {
    const char* name;
    std::string before;
    long at;
    std::string inserted;
  };
  const std::string mixed = "Name: " + kShalom + " und mehr";
  for (const Edit& edit : {Edit{"a Hebrew letter typed into a Hebrew word", mixed, 8, "\xd7\x90"},
                           Edit{"a Latin letter typed into a Hebrew word", mixed, 10, "x"},
                           Edit{"the first Hebrew letter of a line", "abc def", 4, "\xd7\x90"},
                           Edit{"into a long line", longLine + kMarhaba + "abc def lorem", 4252, "\xd8\xa8"}}) {
    SCOPED_TRACE(edit.name);
    auto editor = MakeEditor("Liberation Sans", 900);
    SetText(*editor, edit.before);
    Sci(*editor, S::SCI_GOTOPOS, static_cast<unsigned long>(edit.at));
    Drawn(*editor);
    editor->SendScintilla(S::SCI_INSERTTEXT, static_cast<unsigned long>(edit.at), edit.inserted.c_str());
    Drawn(*editor);
    std::string after = edit.before;
    after.insert(static_cast<std::size_t>(edit.at), edit.inserted);
    ASSERT_EQ(Text(*editor), after);
    long xOffset = 0;
    long fromByte = 0;
    if (after.size() > 4000) {
      Sci(*editor, S::SCI_SETXOFFSET, static_cast<unsigned long>(X(*editor, 4200)));
      xOffset = Sci(*editor, S::SCI_GETXOFFSET);
      fromByte = 4200;
    }
    CheckCaret(*editor, after, "Liberation Sans", xOffset, fromByte);
  }
}

// A point hits the position Qt's layout gives for it, by the mouse too.
TEST(RightToLeftCaret, AClickHitsWhereQtDoes) {
  for (const Sample& text : Samples()) {
    SCOPED_TRACE(text.name);
    auto editor = MakeEditor("Liberation Sans", 900);
    SetText(*editor, text.bytes);
    const QtLine qt = LayOut(text.bytes, "Liberation Sans", editor->viewport());
    const int y = static_cast<int>(Sci(*editor, S::SCI_TEXTHEIGHT, 0)) / 2;
    const int width = static_cast<int>(qt.line.naturalTextWidth());
    // The stop Qt's xToCursor gives, or one as near to x: inside a
    // ligature (lam-alef) Qt gives one of its ends, the editor the stop
    // between its letters where that is nearer.
    for (int x = 1; x < width; x += 2) {
      const long expected = qt.byteOf[static_cast<std::size_t>(qt.line.xToCursor(x))];
      const long hit = Sci(*editor, S::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(x), y);
      if (hit != expected) {
        EXPECT_LE(std::abs(X(*editor, hit) - x), std::abs(X(*editor, expected) - x) + 1)
            << "x " << x << " hits byte " << hit << ", Qt's " << expected;
      }
      EXPECT_LE(std::abs(hit - expected), 4) << "x " << x << ": a character away at most";
    }
    // The mouse, in the middle of the text's second character.
    const long second = Sci(*editor, S::SCI_POSITIONAFTER, 0);
    const int unit = qt.UnitOf(second);
    int at = unit;
    const double lead = qt.line.cursorToX(&at, QTextLine::Leading);
    at = unit;
    const double trail = qt.line.cursorToX(&at, QTextLine::Trailing);
    const int x = static_cast<int>(std::lround((lead * 3 + trail) / 4));  // nearer its lead edge
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(x, y));
    EXPECT_EQ(Sci(*editor, S::SCI_GETCURRENTPOS), qt.byteOf[static_cast<std::size_t>(qt.line.xToCursor(x))]);
  }
}

// Colours both pictures are drawn in, so that a column tells what is there.
const QColor kSelectionBack(0, 0, 255);
const QColor kSelectionFore(255, 0, 0);
const QColor kMark(0, 160, 0);

bool Near(QRgb pixel, const QColor& colour) {
  return std::abs(qRed(pixel) - colour.red()) < 40 && std::abs(qGreen(pixel) - colour.green()) < 40 &&
         std::abs(qBlue(pixel) - colour.blue()) < 40;
}

// The columns of a picture's first line that hold a colour anywhere.
std::set<int> Columns(const QImage& image, int height, const QColor& colour) {
  std::set<int> columns;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < height && y < image.height(); ++y)
      if (Near(image.pixel(x, y), colour)) {
        columns.insert(x);
        break;
      }
  return columns;
}

// The two sets of columns are the same but for a pixel at the edges of the
// expected one: Qt and the editor round a fraction of a pixel each its way.
void ExpectSameColumns(const std::set<int>& actual, const std::set<int>& expected, const char* what,
                       const std::set<int>& alsoEdges = {}) {
  const auto edgeNear = [&](int x) {
    for (const std::set<int>* edges : {&expected, &alsoEdges})
      for (int e = x - 1; e <= x + 1; ++e)
        if (edges->count(e) != edges->count(e - 1) || edges->count(e) != edges->count(e + 1)) return true;
    return false;
  };
  std::vector<int> apart;
  for (int x : actual)
    if (!expected.count(x) && !edgeNear(x)) apart.push_back(x);
  for (int x : expected)
    if (!actual.count(x) && !edgeNear(x)) apart.push_back(x);
  EXPECT_TRUE(apart.empty()) << what << ": " << apart.size() << " columns apart, first at x " << apart.front()
                             << " (" << expected.size() << " columns expected, " << actual.size() << " drawn)";
}

// Qt's own picture of the line with a range of it selected.
QImage QtSelected(const QtLine& qt, long from, long to, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QTextLayout::FormatRange range;
  range.start = qt.UnitOf(from);
  range.length = qt.UnitOf(to) - range.start;
  range.format.setBackground(kSelectionBack);
  range.format.setForeground(kSelectionFore);
  qt.layout->draw(&painter, QPointF(0, 0), {range});
  painter.end();
  return image;
}

struct Selected {
  const char* name;
  long from;  // byte positions
  long to;
};

// The text's own ranges, between stops Qt's caret can stand at: inside the
// first right-to-left word, across its edge, from inside it on, and all.
std::vector<Selected> Selections(const Sample& text, const QtLine& qt) {
  const long end = static_cast<long>(text.bytes.size());
  std::vector<Selected> out = {{"all", 0, end}};
  const std::size_t firstRtl = text.bytes.find_first_of("\xd7\xd8\xd9");
  if (firstRtl == std::string::npos) return out;
  const int word = qt.UnitOf(static_cast<long>(firstRtl));
  // The stop n stops after (or before) a unit.
  const auto stop = [&](int unit, int n) {
    while (n != 0) {
      unit += n > 0 ? 1 : -1;
      if (unit <= 0 || unit >= qt.text.size()) return std::clamp(unit, 0, static_cast<int>(qt.text.size()));
      if (qt.layout->isValidCursorPosition(unit)) n += n > 0 ? -1 : 1;
    }
    return unit;
  };
  const auto byte = [&](int unit) { return qt.byteOf[static_cast<std::size_t>(unit)]; };
  out.push_back({"two letters inside the first right-to-left word", byte(stop(word, 1)), byte(stop(word, 3))});
  out.push_back({"from before that word into it", byte(stop(word, -2)), byte(stop(word, 2))});
  out.push_back({"from inside it on", byte(stop(word, 1)), end});
  return out;
}

TEST(RightToLeftSelection, CoversTheSelectedCharactersAsQtDrawsThem) {
  for (const Sample& text : Samples()) {
    auto editor = MakeEditor("Liberation Sans", 900);
    SetText(*editor, text.bytes);
    Sci(*editor, S::SCI_SETSELBACK, 1, static_cast<long>(kSelectionBack.blue() << 16 | kSelectionBack.green() << 8 | kSelectionBack.red()));
    Sci(*editor, S::SCI_SETSELFORE, 1, static_cast<long>(kSelectionFore.blue() << 16 | kSelectionFore.green() << 8 | kSelectionFore.red()));
    const QtLine qt = LayOut(text.bytes, "Liberation Sans", editor->viewport());
    const int lineHeight = static_cast<int>(Sci(*editor, S::SCI_TEXTHEIGHT, 0));
    for (const Selected& selected : Selections(text, qt)) {
      SCOPED_TRACE(std::string(text.name) + ", " + selected.name);
      Sci(*editor, S::SCI_SETSEL, static_cast<unsigned long>(selected.from), selected.to);
      Sci(*editor, S::SCI_SETXOFFSET, 0);  // the line's start in view, as in Qt's picture
      const QImage drawn = Drawn(*editor).convertToFormat(QImage::Format_RGB32);
      const QImage expected = QtSelected(qt, selected.from, selected.to, drawn.width(), lineHeight);
      const std::set<int> selection = Columns(expected, lineHeight, kSelectionBack);
      ExpectSameColumns(Columns(drawn, lineHeight, kSelectionBack), selection, "selection");
      // A letter the selection's edge cuts is drawn in both colours, each
      // rounded its way at the edge.
      ExpectSameColumns(Columns(drawn, lineHeight, kSelectionFore), Columns(expected, lineHeight, kSelectionFore),
                        "selected letters", selection);
      ExpectSameColumns(Columns(drawn, lineHeight, Qt::black), Columns(expected, lineHeight, Qt::black),
                        "letters not selected", selection);
    }
  }
}

// Marks filled in one solid colour over the whole line's height, the ones
// the next fills make.
void UseSolidMarks(QsciScintilla& editor) {
  const int indicator = S::INDIC_CONTAINER;
  Sci(editor, S::SCI_INDICSETSTYLE, indicator, S::INDIC_FULLBOX);
  Sci(editor, S::SCI_INDICSETFORE, indicator, static_cast<long>(kMark.blue() << 16 | kMark.green() << 8 | kMark.red()));
  Sci(editor, S::SCI_INDICSETALPHA, indicator, 255);
  Sci(editor, S::SCI_INDICSETOUTLINEALPHA, indicator, 255);
  Sci(editor, S::SCI_SETINDICATORCURRENT, indicator);
}

// Search marks lie under the characters marked, as a selection of them would.
TEST(RightToLeftSelection, SearchMarksLieUnderTheMarkedCharacters) {
  for (const Sample& text : Samples()) {
    auto editor = MakeEditor("Liberation Sans", 900);
    SetText(*editor, text.bytes);
    UseSolidMarks(*editor);
    const QtLine qt = LayOut(text.bytes, "Liberation Sans", editor->viewport());
    const int lineHeight = static_cast<int>(Sci(*editor, S::SCI_TEXTHEIGHT, 0));
    for (const Selected& marked : Selections(text, qt)) {
      SCOPED_TRACE(std::string(text.name) + ", " + marked.name);
      Sci(*editor, S::SCI_INDICATORCLEARRANGE, 0, Sci(*editor, S::SCI_GETLENGTH));
      Sci(*editor, S::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(marked.from), marked.to - marked.from);
      const QImage drawn = Drawn(*editor).convertToFormat(QImage::Format_RGB32);
      const QImage expected = QtSelected(qt, marked.from, marked.to, drawn.width(), lineHeight);
      ExpectSameColumns(Columns(drawn, lineHeight, kMark), Columns(expected, lineHeight, kSelectionBack), "marks");
    }
  }
}

// A word of a right-to-left phrase drawn in view whose text runs on past
// the view's right edge: its mark is drawn (it was left out, being looked
// for by where its text lies, not where it is drawn).
TEST(RightToLeftSelection, AMarkDrawnInViewWhoseTextLiesPastItIsDrawn) {
  auto editor = MakeEditor("Liberation Sans", 300);
  const std::string text = "Name und noch mehr Text: " + kShalom + " " + kOlam + " " + kShalom + " " + kOlam;
  SetText(*editor, text);
  UseSolidMarks(*editor);
  const long end = static_cast<long>(text.size());
  const long from = end - static_cast<long>(kOlam.size());
  Sci(*editor, S::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from), end - from);
  const QtLine qt = LayOut(text, "Liberation Sans", editor->viewport());
  const int lineHeight = static_cast<int>(Sci(*editor, S::SCI_TEXTHEIGHT, 0));
  const QImage drawn = Drawn(*editor).convertToFormat(QImage::Format_RGB32);
  const std::set<int> expected = Columns(QtSelected(qt, from, end, drawn.width(), lineHeight), lineHeight, kSelectionBack);
  ASSERT_FALSE(expected.empty()) << "the marked word is drawn in view";
  const QtLine before = LayOut(text.substr(0, static_cast<std::size_t>(from)), "Liberation Sans", editor->viewport());
  ASSERT_GT(before.line.naturalTextWidth(), drawn.width()) << "the text before it is wider than the view";
  ExpectSameColumns(Columns(drawn, lineHeight, kMark), expected, "marks");
}

// A search mark under a selected word shows through the selection in a
// line of Hebrew as in a line of Latin letters (the selected letters drawn
// again did not cover it).
TEST(RightToLeftSelection, AMarkUnderASelectionShowsThroughIt) {
  const auto colours = [](const std::string& text, long from, long to) {
    auto editor = MakeEditor("Liberation Sans", 600);
    SetText(*editor, text);
    Sci(*editor, S::SCI_SETSELBACK, 1, static_cast<long>(kSelectionBack.blue() << 16 | kSelectionBack.green() << 8 | kSelectionBack.red()));
    Sci(*editor, S::SCI_SETSELFORE, 1, static_cast<long>(kSelectionFore.blue() << 16 | kSelectionFore.green() << 8 | kSelectionFore.red()));
    const int indicator = S::INDIC_CONTAINER;
    Sci(*editor, S::SCI_INDICSETSTYLE, indicator, S::INDIC_STRAIGHTBOX);
    Sci(*editor, S::SCI_INDICSETUNDER, indicator, 1);
    Sci(*editor, S::SCI_INDICSETFORE, indicator, static_cast<long>(kMark.blue() << 16 | kMark.green() << 8 | kMark.red()));
    Sci(*editor, S::SCI_INDICSETALPHA, indicator, 100);
    Sci(*editor, S::SCI_SETINDICATORCURRENT, indicator);
    Sci(*editor, S::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from), to - from);
    Sci(*editor, S::SCI_SETSEL, static_cast<unsigned long>(from), to);
    const QImage drawn = Drawn(*editor).convertToFormat(QImage::Format_RGB32);
    const int lineHeight = static_cast<int>(Sci(*editor, S::SCI_TEXTHEIGHT, 0));
    std::map<QRgb, int> seen;  // how many pixels of each colour along the line's middle
    for (int x = 0; x < drawn.width(); ++x) ++seen[drawn.pixel(x, lineHeight / 2 - 1) & 0xffffff];
    return seen;
  };
  const std::map<QRgb, int> latin = colours("abc defgh", 4, 9);
  std::map<QRgb, int> hebrew = colours("abc " + kShalom, 4, 4 + static_cast<long>(kShalom.size()));
  // The mark blended into the selection: the one colour of the Latin line
  // that is neither the page, the selection nor a letter.
  QRgb blended = 0;
  int found = 0;
  for (const auto& [c, count] : latin)
    if (count > 10 && c != 0xffffff && !Near(c | 0xff000000, kSelectionBack) && !Near(c | 0xff000000, kSelectionFore) &&
        !Near(c | 0xff000000, Qt::black) && !Near(c | 0xff000000, kMark)) {
      blended = c;
      ++found;
    }
  ASSERT_GE(found, 1) << "the Latin line shows the mark through its selection";
  EXPECT_GT(hebrew[blended], 10) << "the Hebrew line shows it too";
}

// A character that turns the text after it (here a right-to-left override)
// keeps turning it when only that character is selected: the letters stand
// as Qt draws them with the same selection.
TEST(RightToLeftSelection, AnOverrideKeepsTurningTheTextWhenItAloneIsSelected) {
  auto editor = MakeEditor("Liberation Sans", 900);
  const std::string text = "xy \xe2\x80\xae" "abc def";
  SetText(*editor, text);
  Sci(*editor, S::SCI_SETSELBACK, 1, static_cast<long>(kSelectionBack.blue() << 16 | kSelectionBack.green() << 8 | kSelectionBack.red()));
  Sci(*editor, S::SCI_SETSELFORE, 1, static_cast<long>(kSelectionFore.blue() << 16 | kSelectionFore.green() << 8 | kSelectionFore.red()));
  Sci(*editor, S::SCI_SETSEL, 3, 6);
  const QtLine qt = LayOut(text, "Liberation Sans", editor->viewport());
  const int lineHeight = static_cast<int>(Sci(*editor, S::SCI_TEXTHEIGHT, 0));
  const QImage drawn = Drawn(*editor).convertToFormat(QImage::Format_RGB32);
  const QImage expected = QtSelected(qt, 3, 6, drawn.width(), lineHeight);
  const std::set<int> letters = Columns(expected, lineHeight, Qt::black);
  ASSERT_FALSE(letters.empty());
  ExpectSameColumns(Columns(drawn, lineHeight, Qt::black), letters, "letters");
}

// Around a tab each side is laid out on its own, the second from the next
// tab stop on; the caret before and after the tab stands at its edges.
TEST(RightToLeftCaret, ATabSeparatesTwoPiecesOfRightToLeftText) {
  auto editor = MakeEditor("Courier New", 900);
  const std::string text = kShalom + "\t" + kOlam;
  SetText(*editor, text);
  const long tab = static_cast<long>(kShalom.size());
  const QtLine before = LayOut(kShalom, "Courier New", editor->viewport());
  const QtLine after = LayOut(kOlam, "Courier New", editor->viewport());
  EXPECT_NEAR(static_cast<double>(X(*editor, 0)), before.line.cursorToX(0), 1.0) << "the first word's right end";
  EXPECT_NEAR(static_cast<double>(X(*editor, 2)), before.line.cursorToX(1), 1.0) << "after its first letter";
  EXPECT_NEAR(static_cast<double>(X(*editor, tab)), before.line.naturalTextWidth(), 1.0) << "the tab after it";
  const long stop = X(*editor, tab + 1);
  const long tabWidth = Sci(*editor, S::SCI_GETTABWIDTH) *
                        editor->SendScintilla(S::SCI_TEXTWIDTH, static_cast<unsigned long>(S::STYLE_DEFAULT), " ");
  EXPECT_EQ(stop % tabWidth, 0) << "the tab ends at a tab stop";
  EXPECT_GT(stop, X(*editor, tab));
  EXPECT_NEAR(static_cast<double>(X(*editor, tab + 3)), stop + after.line.cursorToX(1), 1.0)
      << "the second word, right to left from the tab stop on";
}

}  // namespace
}  // namespace kladdo::testing
