// SPDX-License-Identifier: GPL-3.0-or-later
// The hits of one text: lines and byte positions as the editor counts them,
// whatever the line ends, and a bounded piece of the line around each.
#include <gtest/gtest.h>

#include <QString>

#include "SearchTestSupport.h"
#include "search/HitsInText.h"
#include "sheets/LineFile.h"

namespace kladdo::test {
namespace {

// Runs one search over a single text and gathers the hits in the order they are reported. The
// first callback answers true for each hit and the second false, and with those answers the call
// has to return true, which is checked for every text searched here.
std::vector<SearchHit> HitsIn(std::string_view text, TextForm form, const std::string& search) {
  std::vector<SearchHit> hits;
  SearchHit place;
  // Sheet 1 is what Describe writes as the letter "a" that begins each expected line.
  place.sheet = 1;
  const bool complete = FindHitsInText(
      text, form, FinderFor(search), SpansLines(search), place,
      [&hits](SearchHit&& hit) {
        hits.push_back(std::move(hit));
        return true;
      },
      [] { return false; });
  EXPECT_TRUE(complete);
  return hits;
}

struct TextCase {
  std::string name;
  std::string text;
  TextForm form;
  std::string search;
  std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase. A failure then prints the case's name, not its raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class HitsInTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(HitsInTextTest, FindsTheHitsWithTheirLines) {
  const TextCase& c = GetParam();
  EXPECT_EQ(Describe(HitsIn(c.text, c.form, c.search)), c.expected);
  // A file's text gives what the editor would show of it.
  if (c.form == TextForm::File) {
    // The expected lines are the same for both forms, so a hit's line and byte may not depend on
    // how many bytes the line ends take.
    EXPECT_EQ(Describe(HitsIn(FileTextToEditorText(c.text), TextForm::Editor, c.search)), c.expected) << "shown";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HitsInTextTest,
    ::testing::Values(
        TextCase{"EditorLines", "eins\nzwei Ziel\ndrei", TextForm::Editor, "ziel", {"a 2:5 zwei [Ziel]"}},
        TextCase{"CrLfLines", "eins\r\nzwei Ziel\r\ndrei\r\n", TextForm::File, "ziel", {"a 2:5 zwei [Ziel]"}},
        TextCase{"LoneCr", "eins\rzwei\r\rZiel", TextForm::File, "ZIEL", {"a 4:0 [Ziel]"}},
        TextCase{"BlankLines", "\r\n\r\nZiel\r\n", TextForm::File, "ziel", {"a 3:0 [Ziel]"}},
        TextCase{"StartAndEndOfTheText",
                 "Ziel x ziel",
                 TextForm::Editor,
                 "Ziel",
                 {"a 1:0 [Ziel] x ziel", "a 1:7 Ziel x [ziel]"}},
        TextCase{"StartAndEndOfAFile", "Ziel\r\nx\r\nZIEL", TextForm::File, "ziel", {"a 1:0 [Ziel]", "a 3:0 [ZIEL]"}},
        TextCase{"UmlautsAnyCase",
                 "Äpfel, äpfel\r\nÄPFEL\r\n",
                 TextForm::File,
                 "äPFEL",
                 {"a 1:0 [Äpfel], äpfel", "a 1:8 Äpfel, [äpfel]", "a 2:0 [ÄPFEL]"}},
        TextCase{"PositionsCountBytes", "ä Ziel", TextForm::Editor, "ziel", {"a 1:3 ä [Ziel]"}},
        TextCase{
            "BytesThatAreNotUtf8", "\xFF\xE4 Ziel \xE4\r\n", TextForm::File, "ziel", {"a 1:3 \xFF\xE4 [Ziel] \xE4"}},
        TextCase{"Latin1IsNotAnUmlaut", "K\xE4se K\xC3\xA4se\r\n", TextForm::File, "käse", {"a 1:5 K\xE4se [Käse]"}},
        TextCase{"ControlCharactersShowAsSpaces", "a\tZiel\x01", TextForm::Editor, "ziel", {"a 1:2 a [Ziel] "}},
        TextCase{"SearchTextOverTwoLines", "Ende\r\nAnfang\r\n", TextForm::File, "ende\nanfang", {"a 1:0 [Ende]"}},
        TextCase{"NoHit", "Kaffee\r\nTee\r\n", TextForm::File, "Kakao", {}}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// Decoding puts U+FFFD in place of malformed bytes, so a character cut in half does not come back
// as the same bytes.
bool IsUtf8(const std::string& bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString() == bytes;
}

TEST(HitsInText, ALongLineShowsOnlyThePartAroundTheHitAndNoCutCharacter) {
  std::string fill;
  // Each round adds three bytes, a two-byte character and a one-byte one, so an excerpt cut at an
  // arbitrary byte can fall inside an "ä".
  for (int i = 0; i < 200'000; ++i) fill += "äb";
  const std::string text = "Kopf\n" + fill + "Ziel" + fill + "\nFuß";
  const auto hits = HitsIn(text, TextForm::Editor, "ziel");
  // Stops the test here when there is no hit, since hits[0] would then read past the end.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].line, 2);
  EXPECT_EQ(hits[0].byteInLine, fill.size());
  EXPECT_TRUE(hits[0].cutBefore);
  EXPECT_TRUE(hits[0].cutAfter);
  EXPECT_LE(hits[0].excerpt.size(), 400u);
  EXPECT_GE(hits[0].excerpt.size(), 150u);
  EXPECT_TRUE(IsUtf8(hits[0].excerpt)) << hits[0].excerpt;
  EXPECT_EQ(hits[0].excerpt.substr(hits[0].excerptHit, hits[0].excerptHitLength), "Ziel");
}

TEST(HitsInText, AVeryLongHitIsShownCut) {
  const std::string hitText(300, 'a');
  const auto hits = HitsIn("x" + hitText + "y", TextForm::Editor, hitText);
  ASSERT_EQ(hits.size(), 1u);
  // The hit keeps its full length of 300, while the excerpt shows only its first 200 bytes. The
  // "y" behind it is therefore left out and cutAfter is set.
  EXPECT_EQ(hits[0].length, 300u);
  EXPECT_EQ(hits[0].excerptHitLength, 200u);
  EXPECT_EQ(hits[0].excerpt, "x" + std::string(200, 'a'));
  EXPECT_TRUE(hits[0].cutAfter);
}

// Large texts are searched in pieces that end with a line: the hits must be
// those of the whole text at once.
TEST(HitsInText, ALargeTextGivesTheHitsOfTheWholeText) {
  std::string text;
  for (std::size_t n = 0; text.size() < 13'000'000; ++n) {
    // The lengths repeat after 97 and 31 lines, so hits fall at many different bytes. No line
    // begins with LF, so the lone CR written after every fifth line stays a line end of its own.
    text += std::string(n % 97, 'x');
    if (n % 7 == 0) text += "ZIEL";
    text += std::string(n % 31, 'y');
    text += n % 5 == 0 ? "\r" : "\r\n";
  }
  // One long line across the first piece's end.
  text.insert(4 << 20, std::string(3000, 'z'));
  std::vector<std::pair<int, std::size_t>> expected;  // line, byte in line
  std::size_t lineStart = 0;
  int line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Comparing the exact capitals is enough, as the filling is lower case only.
    if (text.compare(i, 4, "ZIEL") == 0) expected.emplace_back(line, i - lineStart);
    // A CR before an LF is passed over and the LF counts, so CR LF ends one line; a CR at the very
    // end of the text counts too.
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      ++line;
      lineStart = i + 1;
    }
  }
  std::vector<std::pair<int, std::size_t>> found;
  for (const SearchHit& hit : HitsIn(text, TextForm::File, "ziel")) found.emplace_back(hit.line, hit.byteInLine);
  // Keeps the comparison from passing on a text with hardly any hits.
  ASSERT_GT(expected.size(), 10000u);
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace kladdo::test
