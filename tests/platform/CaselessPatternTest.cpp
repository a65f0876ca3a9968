// SPDX-License-Identifier: GPL-3.0-or-later
// Matching without regard to letter case, Unicode-wide, literally.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "platform/CaselessPattern.h"

namespace kladdo::test {
namespace {

// Runs CaselessPattern over a table of texts whose expected matches are marked in the text itself.
// ParseMarks strips the « » marks and returns the bare text with byte ranges; the one
// parameterised test compares these with what FindAll returns. Both sides join ranges that touch,
// so a row states which bytes are covered, not how many matches cover them. A new behaviour
// usually needs just a new row.
struct PatternCase {
  std::string name;
  std::string marked;  // the text with « » around every expected occurrence
  std::string pattern;
  bool wholeWords = false;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case shows its name instead of
// a dump of the struct's bytes.
void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class CaselessPatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(CaselessPatternTest, FindsExactlyTheMarkedParts) {
  const auto& c = GetParam();
  const auto [text, expected] = ParseMarks(c.marked);
  std::vector<std::pair<long, long>> found;
  // With pattern "aa" in "aaaaa", the matches (0,2) and (2,4) become (0,4), as marked. An
  // overlapping match (1,3) would not start where the last one ended, so it would stay a range of
  // its own and fail the comparison.
  for (const auto& [start, end] : CaselessPattern(c.pattern, c.wholeWords).FindAll(text)) {
    // Adjacent occurrences count as one stretch, as the marks show them.
    if (!found.empty() && found.back().second == static_cast<long>(start))
      found.back().second = static_cast<long>(end);
    else
      found.emplace_back(static_cast<long>(start), static_cast<long>(end));
  }
  EXPECT_EQ(found, expected);
}

// The last argument makes the name of the row the test's name, so names must be unique and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaselessPatternTest,
    ::testing::Values(
        PatternCase{"UmlautsInAnyCase", "«Äpfel» und «äpfel», «ÄPFEL» und «äPfEl»", "äpfel"},
        PatternCase{"UpperCasePatternFindsLowerCase", "«öl», «Öl», «ÖL»", "ÖL"},
        PatternCase{"SharpS", "«Straße», STRASSE, «STRAẞE»", "straße"},
        PatternCase{"Greek", "«Σοφία» «ΣΟΦΊΑ»", "σοφία"}, PatternCase{"FinalSigma", "«ΟΔΟΣ» «οδος» «οδοσ»", "οδος"},
        PatternCase{"Cyrillic", "«Москва» «МОСКВА»", "москва"},
        PatternCase{"InsideWords", "Rat«haus» «Haus»tür «HAUS»", "haus"}, PatternCase{"DotIsADot", "a«.»b a*b ab", "."},
        PatternCase{"StarIsAStar", "a.b a«*»b ab", "*"}, PatternCase{"BracketsAreBrackets", "«[x]» x [y]", "[x]"},
        PatternCase{"PatternSigns", "«(a|b)+?» ab", "(a|b)+?"}, PatternCase{"Backslash", "«\\d» 1 d", "\\d"},
        PatternCase{"Anchors", "«^$» ^ $", "^$"}, PatternCase{"NoOverlaps", "«aaaa»a", "aa"},
        PatternCase{"EmptyPatternFindsNothing", "abc", ""}, PatternCase{"NotFound", "abc", "abd"},
        PatternCase{"AtTheVeryEnd", "ab«c»", "C"}, PatternCase{"LongerThanTheText", "ab", "abc"},
        PatternCase{"LatinOneByteIsNotAnUmlaut", "\xE4pfel", "äpfel"},
        PatternCase{"InvalidByteFindsOnlyItself", "«\xE4»pfel \xC4 «\xE4»", "\xE4"},
        PatternCase{"CutSequenceAtTheEnd", "ab«\xC3»", "\xC3"},
        PatternCase{"ValidCharacterIsNotItsFirstByte", "ä", "\xC3"}, PatternCase{"AcrossLines", "«a\nB» a b", "A\nb"},
        PatternCase{"WholeWords", "«Haus» Hausaufgabe «haus» Rathaus «HAUS».", "haus", true},
        PatternCase{"WholeWordsUmlautIsALetter", "«über» überall «Über»", "über", true},
        PatternCase{"WholeWordsUnderscoreIsPartOfAWord", "x_haus «haus» haus_1", "haus", true},
        PatternCase{"WholeWordsDigits", "«42» 420 «42»", "42", true}),
    [](const ::testing::TestParamInfo<PatternCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kladdo::test
