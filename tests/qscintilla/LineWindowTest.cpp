// SPDX-License-Identifier: GPL-3.0-or-later
// A long line laid out in windows (a block at a time, only the blocks in use
// held): every character is where a layout of the whole line puts it, after
// changes too, it is drawn alike, and its layout does not grow with the line.
#include <gtest/gtest.h>

#include "BareEditor.h"
#include <Qsci/qsciscintilla.h>

#include <QImage>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Scintilla {
int SetWindowedFrom(int bytes) noexcept;
}

namespace kladdo::testing {
namespace {

// Lines of this many bytes and more are laid out in windows while it lives.
class WindowedFrom {
 public:
  explicit WindowedFrom(int bytes) : before_(Scintilla::SetWindowedFrom(bytes)) {}
  ~WindowedFrom() { Scintilla::SetWindowedFrom(before_); }
  WindowedFrom(const WindowedFrom&) = delete;
  WindowedFrom& operator=(const WindowedFrom&) = delete;

 private:
  int before_;
};

constexpr int kSmall = 1000;       // every line of the tests in windows
constexpr int kNever = 1 << 30;    // every line laid out whole


// The x of every character of the first line, from its end back to its
// start (so that the windows are asked for in an order a walk would not).
std::vector<long> AllX(QsciScintilla& editor) {
  Sci(editor, S::SCI_SETXOFFSET, 0);  // an undo scrolls to where it was
  const long end = Sci(editor, S::SCI_GETLINEENDPOSITION, 0);
  std::vector<long> xs;
  for (long pos = end; pos > 0; pos = Sci(editor, S::SCI_POSITIONBEFORE, static_cast<unsigned long>(pos)))
    xs.push_back(X(editor, pos));
  xs.push_back(X(editor, 0));
  return xs;
}

std::string Repeat(const std::string& piece, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

// Every x of the windowed layout (from AllX) as the whole layout's; in a
// proportional face, measured in other pieces, to a pixel either way.
void ExpectSameX(const std::vector<long>& windowed, const std::vector<long>& whole, const char* face) {
  ASSERT_EQ(windowed.size(), whole.size());
  const long tolerance = std::strcmp(face, "Courier New") == 0 ? 0 : 1;
  long mismatches = 0;
  for (std::size_t i = 0; i < whole.size(); ++i)
    if (std::abs(windowed[i] - whole[i]) > tolerance && ++mismatches <= 3)
      ADD_FAILURE() << "character " << whole.size() - 1 - i << " from the start: x " << windowed[i] << ", whole "
                    << whole[i];
  EXPECT_EQ(mismatches, 0);
}

struct LineCase {
  const char* name;
  std::string text;
};

std::vector<LineCase> Lines() {
  return {
      {"words, umlauts, euro signs and tabs",
       Repeat("Einkaufen \xc3\x84pfel Birnen 25,90 \xe2\x82\xac K\xc3\xa4se\tTermin \xc3\xbc" "ber ", 60000)},
      {"no space at all", std::string(50000, 'a')},
      {"umlauts without a space", Repeat("\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f", 30000)},
      {"control characters and bytes that are not UTF-8",
       Repeat(std::string("ab\x01" "cd\x1f" "e \xff" "f\xe4 ", 12), 30000)},
      {"emoji and Chinese among words", Repeat("gut \xf0\x9f\x98\x80 x \xe6\x97\xa5\xe6\x9c\xac abc ", 20000)},
      {"one Arabic word in a long line",
       Repeat("a ", 4250) + "\xd9\x85" "abc def " + Repeat("lorem ", 1800)},
      {"text after the line", Repeat("zwei Zeilen ", 20000) + "\nund die zweite"},
  };
}

// Every character of the line is where the layout of the whole line puts it.
TEST(LineWindows, PlaceEveryCharacterWhereTheWholeLayoutDoes) {
  for (const char* face : {"Courier New", "Liberation Sans"}) {
    for (const LineCase& c : Lines()) {
      SCOPED_TRACE(std::string(face) + ", " + c.name);
      std::vector<long> whole, windowed;
      {
        WindowedFrom never(kNever);
        auto editor = MakeEditor(face);
        SetText(*editor, c.text);
        whole = AllX(*editor);
      }
      {
        WindowedFrom small(kSmall);
        auto editor = MakeEditor(face);
        SetText(*editor, c.text);
        windowed = AllX(*editor);
      }
      ExpectSameX(windowed, whole, face);
    }
  }
}

struct Change {
  const char* name;
  long pos;
  long deleted;
  std::string inserted;
};

// The x of every character of a line in windows, after a change, against a
// whole layout of the changed text made from scratch.
void ExpectAsWholeLayout(QsciScintilla& editor, const char* face) {
  const std::vector<long> windowed = AllX(editor);
  std::vector<long> whole;
  {
    WindowedFrom never(kNever);
    auto fresh = MakeEditor(face);
    SetText(*fresh, Text(editor));
    whole = AllX(*fresh);
  }
  ExpectSameX(windowed, whole, face);
}

// After each change the line in windows is laid out again only where it
// changed; every character is still where a whole layout of the changed
// text puts it.
TEST(LineWindows, AfterChangesPlaceEveryCharacterWhereTheWholeLayoutDoes) {
  const std::string text = Lines()[0].text;
  const long size = static_cast<long>(text.size());
  // A tab only every 10,000 bytes: a change in a block without one moves
  // the x of the blocks after it until the next tab takes the move up.
  const std::string sparse = Repeat(Repeat("abc ", 10000) + "\t", 60000);
  // No space at all: blocks end every 4096 bytes.
  const std::string solid(30000, 'a');
  const std::string solidAgain = solid;
  struct Row {
    const std::string* text;
    Change change;
  };
  const std::vector<Row> rows = {
      {&text, {"typed at the end", size, 0, "x"}},
      {&text, {"typed again at the end", size + 1, 0, " Ende"}},
      {&text, {"erased at the end", size + 5, 1, ""}},
      {&text, {"typed in the middle of a word", 20001, 0, "\xc3\xa4"}},
      {&text, {"erased across several blocks", 12000, 9000, ""}},
      {&text, {"a tab typed early", 300, 0, "\t"}},
      {&text, {"typed at the start", 0, 0, "Anfang "}},
      {&text, {"pasted, longer than a block", 30000, 0, Repeat("eingef\xc3\xbcgt ", 10000)}},
      {&text, {"all but a little erased", 10, size - 20, ""}},
      {&sparse, {"typed before a tab blocks away", 100, 0, "y"}},
      {&sparse, {"erased before it", 50, 3, ""}},
      {&sparse, {"typed just after it", 10002, 0, "zz"}},
      {&solid, {"erased up to where a block begins", 4000, 96, ""}},
      {&solid, {"erased from where a block begins", 4096, 50, ""}},
      {&solidAgain, {"erased from a block's start to the next one's", 4096, 4096, ""}},
      {&solidAgain, {"typed where a block begins", 8192, 0, "xyz"}},
      {&sparse, {"a line break typed in the middle", 30000, 0, "\n"}},
  };
  for (const char* face : {"Courier New", "Liberation Sans"}) {
    SCOPED_TRACE(face);
    WindowedFrom small(kSmall);
    auto editor = MakeEditor(face);
    const std::string* shown = nullptr;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.change.name);
      if (row.text != shown) {
        SetText(*editor, *row.text);
        Sci(*editor, S::SCI_EMPTYUNDOBUFFER);
        AllX(*editor);  // laid out
        shown = row.text;
      }
      const Change& c = row.change;
      Sci(*editor, S::SCI_SETTARGETRANGE, static_cast<unsigned long>(c.pos), c.pos + c.deleted);
      editor->SendScintilla(S::SCI_REPLACETARGET, c.inserted.size(), c.inserted.c_str());
      ExpectAsWholeLayout(*editor, face);
    }
    // Every change of the last text undone, one at a time.
    while (Sci(*editor, S::SCI_CANUNDO)) {
      SCOPED_TRACE("undone");
      Sci(*editor, S::SCI_UNDO);
      ExpectAsWholeLayout(*editor, face);
    }
    EXPECT_EQ(Text(*editor), sparse);
  }
}


// Scrolled anywhere, with the caret and a selection far away or close by,
// the line in windows is drawn to the pixel as the whole layout draws it;
// a click hits the same character.
TEST(LineWindows, AreDrawnAndHitAsTheWholeLayout) {
  const std::string text = Lines()[0].text + "\nzweite Zeile";
  struct View {
    long scrollTo;
    long caret;
    long anchor;
  };
  const std::vector<View> views = {
      {0, 0, 0},
      {20000, 20010, 20010},        // caret on screen
      {35000, 100, 100},            // caret far before
      {45000, 59000, 2000},         // a selection across the screen
      {59990, 59990, 59995},        // the end of the line
  };
  std::vector<QImage> whole, windowed;
  std::vector<std::vector<long>> wholeHits, windowedHits;
  for (int bytes : {kNever, kSmall}) {
    WindowedFrom from(bytes);
    auto editor = MakeEditor("Courier New");
    Sci(*editor, S::SCI_SETCARETSTYLE, S::CARETSTYLE_LINE);
    Sci(*editor, S::SCI_SETCARETPERIOD, 0);
    SetText(*editor, text);
    // Search marks on every "Käse", as Ctrl+F makes them.
    Sci(*editor, S::SCI_INDICSETSTYLE, 8, S::INDIC_ROUNDBOX);
    Sci(*editor, S::SCI_INDICSETFORE, 8, 0x0000ff);
    Sci(*editor, S::SCI_INDICSETALPHA, 8, 255);
    Sci(*editor, S::SCI_SETINDICATORCURRENT, 8);
    for (std::size_t found = text.find("K\xc3\xa4se"); found != std::string::npos;
         found = text.find("K\xc3\xa4se", found + 1))
      Sci(*editor, S::SCI_INDICATORFILLRANGE, found, 6);
    for (const View& v : views) {
      Sci(*editor, S::SCI_SETSEL, static_cast<unsigned long>(v.anchor), v.caret);
      Sci(*editor, S::SCI_SETXOFFSET, static_cast<unsigned long>(X(*editor, v.scrollTo) - X(*editor, 0)));
      (bytes == kNever ? whole : windowed).push_back(Drawn(*editor));
      std::vector<long> hits;
      for (int x = 0; x < 600; x += 13)
        hits.push_back(Sci(*editor, S::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(x), 10));
      (bytes == kNever ? wholeHits : windowedHits).push_back(hits);
      Sci(*editor, S::SCI_SETXOFFSET, 0);
    }
  }
  for (std::size_t i = 0; i < views.size(); ++i) {
    EXPECT_TRUE(windowed[i] == whole[i]) << "scrolled to byte " << views[i].scrollTo;
    EXPECT_EQ(windowedHits[i], wholeHits[i]) << "scrolled to byte " << views[i].scrollTo;
  }
}

// A change the caret does not follow (made by a command, the caret at the
// start) is drawn at once as the whole layout draws it.
TEST(LineWindows, AChangeAwayFromTheCaretIsDrawnAsTheWholeLayout) {
  const std::string text = std::string(5000, 'a') + Lines()[0].text;
  std::vector<QImage> pictures;
  for (int bytes : {kNever, kSmall}) {
    WindowedFrom from(bytes);
    auto editor = MakeEditor("Courier New");
    SetText(*editor, text);
    Drawn(*editor);
    editor->SendScintilla(S::SCI_INSERTTEXT, 10UL, "xyz");
    pictures.push_back(Drawn(*editor));
  }
  EXPECT_TRUE(pictures[0] == pictures[1]);
}

// Resident memory of the process, in bytes.
long ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4096;
}

// The layout of a long line does not grow with it: a line of 64 MB laid out
// whole held ten bytes a character; in windows the editor holds its text and
// little more.
TEST(LineWindows, HoldLittleMoreThanTheText) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory is not the editor's";
#endif
  const std::string text = Repeat("Einkaufen \xc3\x84pfel Birnen 25,90 \xe2\x82\xac K\xc3\xa4se\tTermin ", 64 << 20);
  const long before = ResidentBytes();
  auto editor = MakeEditor("Courier New");
  // As Kladdo keeps a sheet: no styles, no copy in the history.
  const long document = Sci(*editor, S::SCI_CREATEDOCUMENT, 0, S::SC_DOCUMENTOPTION_STYLES_NONE);
  Sci(*editor, S::SCI_SETDOCPOINTER, 0, document);
  Sci(*editor, S::SCI_RELEASEDOCUMENT, 0, document);
  Sci(*editor, S::SCI_SETCODEPAGE, S::SC_CP_UTF8);
  Sci(*editor, S::SCI_SETUNDOCOLLECTION, 0);
  SetText(*editor, text);
  const long size = static_cast<long>(text.size());
  Sci(*editor, S::SCI_GOTOPOS, static_cast<unsigned long>(size));
  Drawn(*editor);
  EXPECT_GT(X(*editor, size), X(*editor, 0) + 5 * size) << "laid out";
  const long grown = ResidentBytes() - before;
  EXPECT_LT(grown, 2 * size) << "the editor holds " << grown / 1048576 << " MiB for a line of " << size / 1048576
                             << " MiB";
}

}  // namespace
}  // namespace kladdo::testing
