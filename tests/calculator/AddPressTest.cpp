// SPDX-License-Identifier: GPL-3.0-or-later
// One press of "+" or "-", the walk down the sample sheet, and the caret's
// column mapped to a byte offset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShownText.h"
#include "calculator/Amount.h"
#include "calculator/SampleAmounts.h"

namespace kladdo {
namespace {

// Splits at CRLF only, so a stray CR or LF stays inside its line, where the sheet test looks for
// it. The part after the last CRLF is kept even when empty: "a\r\n" gives "a" and "", and an empty
// text gives one empty line.
std::vector<std::string> SplitCrLf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      return lines;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
}

// Number of UTF-8 characters (every byte that is not a continuation byte).
std::size_t CharCount(std::string_view s) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx. "ä" is C3 A4: C3 masked gives C0 and counts, A4
  // masked gives 80 and does not, so the sum is 1.
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

constexpr int kTabWidth = 8;
// 32 characters but 33 bytes, because of the umlaut. The amount starts in column 27, counted from
// 1, and for the same reason at byte 27, counted from 0.
const std::string kFirstAmountLine = "1   10.01. \xc3\xa4(rztl. Beh.)  356,06";

// ---------------------------------------------------------------- one press

struct PressRow {
  std::string name;
  std::string line;
  // Counted from 0. Only the text from here to the line's end is read, and a value past the end
  // leaves nothing to read.
  std::size_t caretByte;
  bool minus;
  std::string sumBefore;  // typed as it stands (real spaces)
  std::string valueText;  // "_" = space, "," = separator
  std::string sumText;
};

// Digits ahead of the amount run together with it: 1, 10, 01 and 356,06 become 11001356,06, which
// is why the caret's place decides the value. Points are treated differently on the two sides:
// "12.50" in the line is 1250, but as a typed sum it is 12,50, so adding 1 gives 13,50. A sum that
// cannot be read counts as 0.
const std::vector<PressRow> kPressRows = {
    {"whole line from column 1", kFirstAmountLine, 0, false, "0", "11001_356,06__", "11001_356,06__"},
    {"after reset", kFirstAmountLine, 27, false, "0", "_356,06__", "_356,06__"},
    {"behind the last digit", "2   26.02.                287,95", 32, false, "2 858,48  ", "___", "2_858,48__"},
    {"empty line", "", 0, false, "2 858,48  ", "___", "2_858,48__"},
    {"caret far past the end", "356,06", 1000, false, "7", "___", "_7,00__"},
    {"caret inside the amount", "356,06", 2, false, "0", "_6,06__", "_6,06__"},
    {"minus", "356,06", 0, true, "1 000,00  ", "-_356,06__", "_643,94__"},
    {"minus on a negative amount", "-12,50", 0, true, "0", "_12,5__", "_12,50__"},
    {"plus on a negative amount", "-12,50", 0, false, "0", "_-12,5__", "_-12,50__"},
    {"minus on nothing shows no sign", "", 0, true, "5", "___", "_5,00__"},
    {"cents shown", "100,00", 0, false, "0", "_100,00__", "_100,00__"},
    {"whole number", "100", 0, false, "0", "_100__", "_100,00__"},
    {"trailing zero dropped", "111,40", 0, false, "0", "_111,4__", "_111,40__"},
    {"points in the line are dropped", "1.234,56", 0, false, "0", "1_234,56__", "1_234,56__"},
    {"a point is no separator in the line", "12.50", 0, false, "0", "1_250__", "1_250,00__"},
    {"sum typed with a point and a comma", "1", 0, false, "1.234,56", "_1__", "_1,00__"},
    {"sum typed with a space", "1", 0, false, "1 234,56", "_1__", "1_235,56__"},
    {"sum typed without a space", "1", 0, false, "1234,56", "_1__", "1_235,56__"},
    {"sum typed with a point", "1", 0, false, "12.50", "_1__", "_13,50__"},
    {"sum that cannot be read", "0", 0, false, "abc", "___", "_0,00__"},
    {"sum in exponent form", "0", 0, false, "1,5E18", "___", "_1,518__"},
    {"huge sum stays finite", "1", 0, false, std::string(200, '9'), "_1__", "1E200"},
    {"no amount at all", "Zwischensumme", 0, false, "3", "___", "_3,00__"},
};

TEST(PressAdd, TableWithBothSeparators) {
  for (const std::string& sep : kSeparators) {
    for (const PressRow& row : kPressRows) {
      // The line and the old sum go in with their comma under either setting; only the expected
      // texts are converted to the separator in use.
      const AddPressResult r = PressAdd({row.line, row.caretByte, row.minus, row.sumBefore, sep});
      EXPECT_EQ(r.valueText, Shown(row.valueText, sep)) << row.name << ", separator " << sep;
      EXPECT_EQ(r.sumText, Shown(row.sumText, sep)) << row.name << ", separator " << sep;
      // Holds even for the sum of 200 nines, which is shown in exponent form instead of being cut
      // to a limit.
      EXPECT_FALSE(r.sumClamped) << row.name;
    }
  }
}

TEST(PressAdd, TwoAmountsAfterTheCaret) {
  // The amount text is "12,503,00": two separators with ",", but with "."
  // only the first comma becomes the separator and the second is dropped.
  const AddPressResult comma = PressAdd({"12,50 3,00", 0, false, "5", ","});
  // Two separators make the amount unreadable, so it adds 0 and the sum stays at 5, although the
  // value text still shows a remnant.
  EXPECT_EQ(comma.value, 0);
  EXPECT_EQ(comma.valueText, " ,00  ");
  EXPECT_EQ(comma.sumText, " 5,00  ");

  const AddPressResult point = PressAdd({"12,50 3,00", 0, false, "5", "."});
  // "12.50300" is read as 12.503, and 5 more gives 17.503. The comparison is exact, so the
  // expected number needs the L suffix: as a double it would differ where long double is wider.
  EXPECT_EQ(point.value, 12.503L);
  EXPECT_EQ(point.valueText, " 12.503  ");
  EXPECT_EQ(point.sumText, " 17.503  ");
}

TEST(PressAdd, ReportsValueAndSum) {
  const AddPressResult r = PressAdd({"356,06", 0, true, "1000", ","});
  // The value already carries the sign of the key pressed, so the new sum is the old one plus this
  // value.
  EXPECT_EQ(r.value, -356.06L);
  EXPECT_EQ(r.sum, 1000 - 356.06L);
}

TEST(AppendsLineOnMove, OnTheLastLineAndTheOneBefore) {
  struct Row {
    int caretLine;
    int lineCount;
    bool expected;
  };
  const std::vector<Row> rows = {
      {38, 38, true}, {37, 38, true}, {36, 38, false}, {1, 1, true}, {1, 2, true}, {1, 3, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(AppendsLineOnMove(row.caretLine, row.lineCount), row.expected)
        << row.caretLine << " of " << row.lineCount;
  }
}

// ---------------------------------------------------------------- sample sheet

TEST(SampleAmounts, ShapeOfTheSheet) {
  const std::string_view text = kSampleAmountsText;
  // A closing line end would add an empty line to the split and make the count 39.
  EXPECT_FALSE(text.ends_with("\r\n"));
  const std::vector<std::string> lines = SplitCrLf(text);
  ASSERT_EQ(lines.size(), 38u);
  int numbered = 0;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    // Headings and blank lines have no fixed layout; only lines that begin with a digit are held
    // to the columns below.
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    ++numbered;
    // Fatal on purpose: a shorter line could put column 27 at or past its end, where the check
    // below would find no character.
    ASSERT_EQ(CharCount(line), 32u) << line;
    // Amounts end in column 32, so columns 27 to 32 leave room for six characters. A shorter
    // amount has blanks in front, hence a blank or a digit is allowed here.
    const std::size_t col27 = ByteOffsetForDisplayColumn(line, 27, kTabWidth);
    EXPECT_TRUE(line[col27] == ' ' || (line[col27] >= '0' && line[col27] <= '9')) << line;
    EXPECT_TRUE(line.back() >= '0' && line.back() <= '9') << line;
  }
  EXPECT_EQ(numbered, 33);
  // The third line, where the walk below puts its caret.
  EXPECT_EQ(lines[2], kFirstAmountLine);
  EXPECT_EQ(lines[0], "Dies ist ein Musterdatenblatt zu Kontextmen\xc3\xbc \"Addieren\"");
}

TEST(SampleAmounts, MessageIsUtf8) {
  EXPECT_EQ(kSampleAmountsMessage,
            "Setzen Sie den Kursor in Zeile zwei vor \"356,06\" und bet\xc3\xa4tigen Sie mehrmals \"+\"!");
}

TEST(SampleAmounts, WalkingTheColumnGivesTheSheetsOwnSums) {
  for (const std::string& sep : kSeparators) {
    std::vector<std::string> lines = SplitCrLf(kSampleAmountsText);
    // Each press gets the sum as the previous one displayed it, blanks included, so the walk also
    // proves that the shown text can be read back without loss.
    std::string sum = "0";
    int caretLine = 3;  // counted from 1, caret in front of "356,06"
    for (int press = 1; press <= 34; ++press) {
      // Refers into the vector, so it must not be used after the append further down, which may
      // move the elements.
      const std::string& line = lines[caretLine - 1];
      const AddPressResult r = PressAdd({line, ByteOffsetForDisplayColumn(line, 27, kTabWidth), false, sum, sep});
      sum = r.sumText;
      if (press == 1) {
        EXPECT_EQ(r.valueText, Shown("_356,06__", sep));
      }
      if (press == 13) {
        EXPECT_EQ(caretLine, 15);
        EXPECT_EQ(r.valueText, Shown("_111,4__", sep));
        EXPECT_EQ(sum, Shown("2_858,48__", sep));
      }
      if (press == 14) {
        EXPECT_EQ(caretLine, 16);
        EXPECT_EQ(r.valueText, "   ");
        EXPECT_EQ(sum, Shown("2_858,48__", sep));
      }
      if (AppendsLineOnMove(caretLine, static_cast<int>(lines.size()))) lines.emplace_back();
      ++caretLine;
    }
    EXPECT_EQ(sum, Shown("5_029,48__", sep)) << "separator " << sep;
    EXPECT_EQ(lines.size(), 38u);
  }
}

// ---------------------------------------------------------------- columns

TEST(ByteOffsetForDisplayColumn, TabsAndMultiByteCharacters) {
  struct Row {
    std::string line;
    int column;
    int tabWidth;
    std::size_t expected;
  };
  // Columns count from 1, offsets from 0. Below column 1 the result is 0, past the end it is the
  // line's length. In "ab\tx" the tab covers columns 3 to 8, so column 9 is "x" at byte 3. Bytes
  // that form no valid UTF-8 character take one column each. The literals are split before "b" and
  // "A" because these are hex digits and would be drawn into the escape.
  const std::vector<Row> rows = {
      {"abc", 1, 8, 0},
      {"abc", 2, 8, 1},
      {"abc", 4, 8, 3},
      {"abc", 10, 8, 3},
      {"", 1, 8, 0},
      {"", 5, 8, 0},
      {"abc", 0, 8, 0},
      {"abc", -3, 8, 0},
      {"\tx", 1, 8, 0},
      {"\tx", 9, 8, 1},
      {"\tx", 10, 8, 2},
      {"\tx", 5, 8, 1},  // inside the tab: behind it
      {"\tx", 5, 4, 1},
      {"\tx", 6, 4, 2},
      {"ab\tx", 3, 8, 2},
      {"ab\tx", 9, 8, 3},
      {"abcdefgh\tx", 9, 8, 8},
      {"abcdefgh\tx", 17, 8, 9},
      {"\t\tx", 17, 8, 2},
      {"\xc3\xa4" "b", 2, 8, 2},
      {"\xc3\xa4" "b", 3, 8, 3},
      {"\xc3\xa4\tx", 9, 8, 3},
      {"\xe2\x82\xac" "x", 2, 8, 3},        // euro sign, three bytes
      {"\xf0\x9f\x98\x80" "x", 2, 8, 4},    // four bytes
      {"\xff\xfe" "A", 3, 8, 2},            // each stray byte is a column
      {"\xc3" "A", 2, 8, 1},                // cut-off sequence
      {"\xe0\x80\x80" "A", 2, 8, 1},        // overlong form
      {"\xed\xa0\x80" "A", 4, 8, 3},        // surrogate half
      {"\xc3\xa4", 2, 8, 2},                // end in the middle of nothing
      {"\tx", 2, 0, 1},                     // no tab width: one column
      {kFirstAmountLine, 27, 8, 27},        // "ä" before the amount
      {kFirstAmountLine, 1, 8, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ByteOffsetForDisplayColumn(row.line, row.column, row.tabWidth), row.expected)
        << "column " << row.column << " tab " << row.tabWidth << " in '" << row.line << "'";
  }
}

TEST(ByteOffsetForDisplayColumn, CaretColumnAfterUmlautFindsTheAmount) {
  // Taking column 27 as byte 26 would land on the blank before the amount, since the umlaut shifts
  // everything behind it by one byte.
  const std::size_t at = ByteOffsetForDisplayColumn(kFirstAmountLine, 27, kTabWidth);
  EXPECT_EQ(kFirstAmountLine.substr(at), "356,06");
}

}  // namespace
}  // namespace kladdo
