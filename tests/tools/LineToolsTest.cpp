// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/LineTools.h"

namespace kladdo {
namespace {

namespace fs = std::filesystem;

// Builds long runs whose byte count can be read off the test table.
std::string Rep(char c, std::size_t n) { return std::string(n, c); }

// Puts CR LF between the pieces but not after the last: {"aaaa", "bbbb cccc"} becomes
// "aaaa\r\nbbbb cccc". This is the form in which WrapLine returns its result.
std::string Joined(const Lines& pieces) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += "\r\n";
    out += pieces[i];
  }
  return out;
}

std::string FileBytes(const std::string& path) {
  // Binary mode keeps CR LF as it is in the file, so the tests can compare exact bytes.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// True when `s` is a sequence of whole UTF-8 characters.
bool IsWholeUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte give the length: 0xC3 starts 2 bytes, 0xE2 starts 3 and 0xF0
    // starts 4. A continuation byte such as 0x80 cannot start a character and gives 0.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Must come before the inner loop, which would otherwise read past the end of a character that
    // was cut off.
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      // Every byte after the first has to look like 10xxxxxx.
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

// One line, the width in bytes and the pieces expected from it. The name becomes part of the
// test's name, so it may hold only letters, digits and underscores and must be unique within its
// group.
struct WrapRow {
  const char* name;
  std::string line;
  std::size_t width;
  Lines pieces;
};

// GoogleTest finds this by its name and argument type and prints the row's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const WrapRow& row, std::ostream* os) { *os << row.name; }

class WrapTable : public ::testing::TestWithParam<WrapRow> {};

// Runs once for each row of the three groups below. A break goes to the last space within the
// width and drops the blanks before it; without such a space the line is cut at the width. With
// width 9, "aaaaaaaaa bbb…" (21 b) is cut after the a's. The rest starts with a space, its only
// place to break, which gives an empty piece, and then 9, 9 and 3 b's follow.
TEST_P(WrapTable, PiecesAsExpected) {
  const WrapRow& row = GetParam();
  // Both functions must agree: WrapLine returns one string with CR LF between the pieces,
  // WrapLines a list with an entry for each piece.
  EXPECT_EQ(WrapLine(row.line, row.width), Joined(row.pieces));
  EXPECT_EQ(WrapLines({row.line}, row.width), row.pieces);
}

// The examples of the wrap command with width 9.
INSTANTIATE_TEST_SUITE_P(
    Width9, WrapTable,
    ::testing::Values(WrapRow{"BreakAtLastSpace", "aaaa bbbb cccc", 9, {"aaaa", "bbbb cccc"}},
                      WrapRow{"HardBreak", "abcdefghijkl", 9, {"abcdefghi", "jkl"}},
                      WrapRow{"SpacesBeforeBreakDropped", "aaaa  bbbbbbbbb", 9, {"aaaa", "bbbbbbbbb"}},
                      WrapRow{"IndentedLongWord", "   abcdefghijkl", 9, {"", "abcdefghi", "jkl"}},
                      WrapRow{"SpaceRightAfterWidth",
                              "aaaaaaaaa bbbbbbbbbbbbbbbbbbbbb",
                              9,
                              {"aaaaaaaaa", "", "bbbbbbbbb", "bbbbbbbbb", "bbb"}},
                      WrapRow{"Short", "short", 9, {"short"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Width 80, the width of the wrap command.
INSTANTIATE_TEST_SUITE_P(
    Width80, WrapTable,
    ::testing::Values(
        WrapRow{"Empty", "", 80, {""}},
        WrapRow{"Exactly80", Rep('a', 39) + " " + Rep('b', 40), 80, {Rep('a', 39) + " " + Rep('b', 40)}},
        WrapRow{"Exactly80NoSpace", Rep('x', 80), 80, {Rep('x', 80)}},
        WrapRow{"Bytes81", Rep('a', 40) + " " + Rep('b', 40), 80, {Rep('a', 40), Rep('b', 40)}},
        WrapRow{"Bytes81NoSpace", Rep('x', 81), 80, {Rep('x', 80), "x"}},
        WrapRow{"NoSpaceCutHard", Rep('x', 200), 80, {Rep('x', 80), Rep('x', 80), Rep('x', 40)}},
        WrapRow{
            "WordEndingAt80MovesDown", "aaaa " + Rep('b', 75) + " cc", 80, {"aaaa", Rep('b', 75) + " cc"}},
        WrapRow{"Indented", "    " + Rep('t', 100), 80, {"", Rep('t', 80), Rep('t', 20)}},
        WrapRow{"NextPieceKeepsLeadingSpaces",
                Rep('a', 80) + "  " + Rep('b', 10),
                80,
                {Rep('a', 80), "  " + Rep('b', 10)}},
        WrapRow{"LeadingSpacePieceTooLong",
                Rep('a', 80) + " " + Rep('b', 90),
                80,
                {Rep('a', 80), "", Rep('b', 80), Rep('b', 10)}},
        WrapRow{"TabsAndSpacesBeforeBreakDropped", "aaa\t  " + Rep('b', 80), 80, {"aaa", Rep('b', 80)}},
        WrapRow{"TabIsNoBreak", "aaa\t" + Rep('b', 80), 80, {"aaa\t" + Rep('b', 76), Rep('b', 4)}},
        // 80 characters, 82 bytes: wrapped.
        WrapRow{"TwoUmlautsMake82Bytes",
                "\xC3\xA4\xC3\xA4" + Rep('x', 78),
                80,
                {"\xC3\xA4\xC3\xA4" + Rep('x', 76), "xx"}},
        WrapRow{"UmlautAtBreakWithSpace",
                "Gr\xC3\xBC\xC3\x9F"
                "e " +
                    Rep('x', 74) + " \xC3\xA4",
                80,
                {"Gr\xC3\xBC\xC3\x9F"
                 "e",
                 Rep('x', 74) + " \xC3\xA4"}},
        // "ä" on bytes 80 and 81: the break goes before it.
        WrapRow{
            "UmlautAcrossByte80", Rep('x', 79) + "\xC3\xA4\xC3\xA4", 80, {Rep('x', 79), "\xC3\xA4\xC3\xA4"}},
        WrapRow{"UmlautEndsAtByte80", Rep('x', 78) + "\xC3\xA4yz", 80, {Rep('x', 78) + "\xC3\xA4", "yz"}},
        WrapRow{"EuroAcrossByte80",
                Rep('x', 78) + "\xE2\x82\xAC"
                               "ab",
                80,
                {Rep('x', 78),
                 "\xE2\x82\xAC"
                 "ab"}},
        WrapRow{"EmojiAcrossByte80",
                Rep('x', 77) + "\xF0\x9F\x98\x80"
                               "ab",
                80,
                {Rep('x', 77),
                 "\xF0\x9F\x98\x80"
                 "ab"}},
        // Bytes that are not UTF-8 (a Latin-1 note) are cut at byte 80 as they are.
        WrapRow{"Latin1CutAt80", Rep('\xE4', 85), 80, {Rep('\xE4', 80), Rep('\xE4', 5)}},
        WrapRow{"StrayContinuationCutAt80", Rep('x', 80) + "\x80\x80", 80, {Rep('x', 80), "\x80\x80"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Widths narrower than a character still make progress.
INSTANTIATE_TEST_SUITE_P(
    Narrow, WrapTable,
    ::testing::Values(WrapRow{"UmlautsWidth1", "\xC3\xA4\xC3\xB6", 1, {"\xC3\xA4", "\xC3\xB6"}},
                      WrapRow{"EuroWidth2",
                              "\xE2\x82\xAC"
                              "a",
                              2,
                              {"\xE2\x82\xAC", "a"}},
                      WrapRow{"Width0", "ab", 0, {"a", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WrapLine, PiecesFitAndKeepEveryCharacter) {
  // Lines of words, umlauts and long runs at several widths: every piece
  // fits, holds whole characters, and nothing but blanks at breaks is lost.
  const std::vector<std::string> words = {"a",
                                          "Haus",
                                          "\xC3\xA4\xC3\xB6\xC3\xBC",
                                          "\xE2\x82\xAC"
                                          "12",
                                          Rep('w', 37),
                                          "  ",
                                          "\xF0\x9F\x98\x80",
                                          Rep('z', 95)};
  // The smallest width is 4 because the longest character here, the emoji, has 4 bytes. Below that
  // a whole character could be wider than the limit, and the size check would not hold.
  for (std::size_t width : {4u, 9u, 17u, 80u}) {
    std::string line;
    for (int i = 0; i < 60; ++i) {
      // 7 and 8 have no common factor, so the index passes through all eight words before it
      // repeats: 0, 7, 6, 5 and so on.
      line += words[(i * 7) % words.size()];
      // Every fifth word is followed by two spaces, and one of the words is itself two spaces, so
      // breaks also meet longer runs of blanks.
      line += (i % 5 == 0) ? "  " : " ";
    }
    // Names the width in any failure below, as the same checks run for each width.
    SCOPED_TRACE(width);
    const Lines pieces = WrapLines({line}, width);
    // Blanks may vanish at a break, so the text is compared without its spaces. Any other
    // character that is lost, doubled or moved shows up.
    std::string nonBlankIn, nonBlankOut;
    for (char c : line) {
      if (c != ' ') nonBlankIn += c;
    }
    for (const auto& piece : pieces) {
      // The limit counts bytes, not characters, so "äöü" takes up 6.
      EXPECT_LE(piece.size(), width) << piece;
      EXPECT_TRUE(IsWholeUtf8(piece)) << piece;
      for (char c : piece) {
        if (c != ' ') nonBlankOut += c;
      }
    }
    EXPECT_EQ(nonBlankOut, nonBlankIn);
  }
}

// Six lines become seven: only the fourth, with 40 + 1 + 40 = 81 bytes, is split, and both halves
// stay in its place. The 80 x fit exactly, and empty lines are kept as entries.
TEST(WrapLines, ShortAndEmptyLinesAndOrderStay) {
  const Lines in = {"", "kurz", Rep('x', 80), Rep('a', 40) + " " + Rep('b', 40), "", "ende"};
  const Lines expected = {"", "kurz", Rep('x', 80), Rep('a', 40), Rep('b', 40), "", "ende"};
  EXPECT_EQ(WrapLines(in, 80), expected);
  // No lines give no lines, whereas one empty line would give one empty line.
  EXPECT_EQ(WrapLines({}, 80), Lines{});
}

class ScratchFileTest : public ::testing::Test {
 protected:
  // A failed assertion in SetUp keeps the test body from running without a folder.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // The write fault is set outside the fixture and would last into later tests, so it is cleared
  // after each one, including those that failed.
  void TearDown() override { SetWriteFaultForTesting(nullptr); }
  std::string Scratch() const { return dir_.filePath("zz.txt").toStdString(); }
  QTemporaryDir dir_;
};

TEST_F(ScratchFileTest, WrappedLinesComeBackAndFileStays) {
  // The unnamed stream is closed at the end of this statement, so the old text is in the file
  // before the wrapping starts.
  std::ofstream(Scratch(), std::ios::binary) << "old scratch text that is longer than the new one\n";
  // The last line has 82 bytes, two of them for the "ä". Its first piece therefore holds only 78
  // x, and two are left over.
  const Lines in = {"kurz", Rep('a', 40) + " " + Rep('b', 40), "", "\xC3\xA4" + Rep('x', 80)};
  // Filled beforehand to show that the result replaces the old content instead of being added to
  // it.
  Lines out = {"stale"};
  EXPECT_TRUE(WrapThroughScratchFile(in, Scratch(), out).ok());
  const Lines expected = {"kurz", Rep('a', 40), Rep('b', 40), "", "\xC3\xA4" + Rep('x', 78), "xx"};
  EXPECT_EQ(out, expected);
  // In the file every line ends with CR LF, the last one too. The empty line is a CR LF of its
  // own, hence two in a row after the b's.
  EXPECT_EQ(FileBytes(Scratch()), "kurz\r\n" + Rep('a', 40) + "\r\n" + Rep('b', 40) + "\r\n\r\n\xC3\xA4" +
                                      Rep('x', 78) + "\r\nxx\r\n");
}

// An empty list still creates the file, with 0 bytes: not even a line end is written.
TEST_F(ScratchFileTest, EmptyListGivesEmptyFileAndNoLines) {
  Lines out = {"stale"};
  EXPECT_TRUE(WrapThroughScratchFile({}, Scratch(), out).ok());
  EXPECT_EQ(out, Lines{});
  EXPECT_TRUE(fs::is_regular_file(Scratch()));
  EXPECT_EQ(fs::file_size(Scratch()), 0u);
}

// A folder under the scratch file's name makes the write fail. The reason has to name the file,
// the caller's lines stay as they were, and the folder is not removed.
TEST_F(ScratchFileTest, FolderInPlaceOfScratchFileReportsAndKeepsOut) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Scratch())));
  const Lines before = {"bleibt", "so"};
  Lines out = before;
  const std::string error = WrapThroughScratchFile({Rep('x', 100)}, Scratch(), out).reason();
  EXPECT_FALSE(error.empty());
  EXPECT_NE(error.find("zz.txt"), std::string::npos) << error;
  EXPECT_EQ(out, before);
  EXPECT_TRUE(fs::is_directory(Scratch()));
}

TEST_F(ScratchFileTest, FailedWriteReportsAndKeepsOutAndOldFile) {
  std::ofstream(Scratch(), std::ios::binary) << "vorher\r\n";
  const std::string path = Scratch();
  // The path is captured by value because the function stays set until TearDown, when the test's
  // local variables are gone. It makes only writes to this one path fail.
  SetWriteFaultForTesting([path](const std::string& p) { return p == path; });
  const Lines before = {"bleibt"};
  Lines out = before;
  const std::string error = WrapThroughScratchFile({Rep('x', 100), "zwei"}, Scratch(), out).reason();
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(out, before);
  // The old bytes must be complete: a failed write may neither empty the file nor leave part of
  // the new text in it.
  EXPECT_EQ(FileBytes(Scratch()), "vorher\r\n");
}

// The folder "fehlt" is never created, and the function is expected to report that and leave the
// output list alone.
TEST_F(ScratchFileTest, MissingFolderReportsAndKeepsOut) {
  const Lines before = {"bleibt"};
  Lines out = before;
  const std::string error = WrapThroughScratchFile({"a"}, dir_.filePath("fehlt/zz.txt").toStdString(), out).reason();
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(out, before);
}

// Removing takes away at most one space and nothing else: "   drei" keeps two of its three, and a
// leading tab stays. Inserting adds one space to every line, even an empty one, which becomes " ".
TEST(LeadingSpace, InsertAndRemove) {
  struct Row {
    std::string line;
    std::string inserted;
    std::string removed;
  };
  const std::vector<Row> rows = {
      {"", " ", ""},
      {"text", " text", "text"},
      {" eins", "  eins", "eins"},
      {"   drei", "    drei", "  drei"},
      {"\tTab", " \tTab", "\tTab"},
      {"\xC3\xA4pfel", " \xC3\xA4pfel", "\xC3\xA4pfel"},
      {" ", "  ", ""},
  };
  // The rows are gathered into lists so that one call handles all the lines, which also checks
  // that their order and number stay the same.
  Lines in, inserted, removed;
  for (const auto& r : rows) {
    in.push_back(r.line);
    inserted.push_back(r.inserted);
    removed.push_back(r.removed);
  }
  EXPECT_EQ(InsertLeadingSpace(in), inserted);
  EXPECT_EQ(RemoveLeadingSpace(in), removed);
  // Removing undoes inserting for every line. The other order would not hold: "text" has no space
  // to remove and would come back as " text".
  EXPECT_EQ(RemoveLeadingSpace(InsertLeadingSpace(in)), in);
  EXPECT_EQ(InsertLeadingSpace({}), Lines{});
  EXPECT_EQ(RemoveLeadingSpace({}), Lines{});
}

}  // namespace
}  // namespace kladdo
