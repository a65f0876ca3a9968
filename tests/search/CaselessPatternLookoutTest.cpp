// SPDX-License-Identifier: GPL-3.0-or-later
// The quick look for occurrences (sixteen bytes at a time, only where an
// occurrence can begin) finds exactly what decoding every character finds:
// the editor's search and the search of all sheets keep the same rules.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/CaselessPattern.h"

namespace kladdo::test {
namespace {

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

struct LookoutCase {
  std::string name;
  std::string pattern;
  std::string text;
  Ranges expected;
  bool wholeWords = false;
};

void PrintTo(const LookoutCase& c, std::ostream* os) { *os << c.name; }

class LookoutTest : public ::testing::TestWithParam<LookoutCase> {};

TEST_P(LookoutTest, FindsWhatTheScanFinds) {
  const LookoutCase& c = GetParam();
  const CaselessPattern pattern(c.pattern, c.wholeWords);
  EXPECT_EQ(pattern.FindAllByScan(c.text), c.expected) << "the scan itself";
  EXPECT_EQ(pattern.FindAll(c.text), c.expected);
}

// Long enough that the quick look runs sixteen bytes at a time.
const std::string kFill(40, '.');

INSTANTIATE_TEST_SUITE_P(
    Cases, LookoutTest,
    ::testing::Values(LookoutCase{"Ascii", "haus", kFill + "Haus HAUS", {{40, 44}, {45, 49}}},
                      // The Kelvin sign (three bytes) folds to "k", the long s (two) to "s".
                      LookoutCase{"KelvinSign", "kilo", kFill + "\xE2\x84\xAAilo Kilo", {{40, 46}, {47, 51}}},
                      LookoutCase{"LongS", "so", kFill + "\xC5\xBFo SO", {{40, 43}, {44, 46}}},
                      LookoutCase{"SecondCharacterKelvin", "ok", kFill + "o\xE2\x84\xAA OK", {{40, 44}, {45, 47}}},
                      LookoutCase{"Umlaut", "ÄPFEL", kFill + "äpfel Äpfel", {{40, 46}, {47, 53}}},
                      LookoutCase{"OhmSign", "ω", kFill + "\xE2\x84\xA6 Ω ω", {{40, 43}, {44, 46}, {47, 49}}},
                      LookoutCase{"FinalSigma", "ς", kFill + "σ Σ ς", {{40, 42}, {43, 45}, {46, 48}}},
                      // A byte that is no UTF-8 finds itself, never inside a character.
                      LookoutCase{"LoneByte", "\xA4", kFill + "ä\xA4\xA4", {{42, 43}, {43, 44}}},
                      LookoutCase{"LeadByteAlone", "\xC3", kFill + "ä\xC3 \xC3", {{42, 43}, {44, 45}}},
                      LookoutCase{"ContinuationRunAfterAValidCharacter",
                                  "\x80",
                                  kFill + "ä\x80\x80\x80\x80",
                                  {{42, 43}, {43, 44}, {44, 45}, {45, 46}}},
                      LookoutCase{"NoOverlaps", "aa", kFill + "aaaaa", {{40, 42}, {42, 44}}},
                      LookoutCase{"AtTheVeryEnd", "z", kFill + "z", {{40, 41}}},
                      LookoutCase{"AtTheStart", "z", "z" + kFill, {{0, 1}}},
                      LookoutCase{"WholeWords", "haus", kFill + " Rathaus haus Haus_", {{49, 53}}, true},
                      LookoutCase{"AcrossLines", "a\nb", kFill + "A\nB a\r\nb", {{40, 43}}}),
    [](const ::testing::TestParamInfo<LookoutCase>& info) { return info.param.name; });

// Pieces that test the edges: ASCII and other case forms of different
// lengths, bytes that are no UTF-8 (lone leads, stray continuation bytes,
// cut sequences), word characters and line ends.
const std::vector<std::string> kPieces = {
    "a",  "A",    "k",    "K",    "\xE2\x84\xAA", "s",    "S",        "\xC5\xBF", "ä", "Ä", "ß", "\xE1\xBA\x9E",
    "σ",  "Σ",    "ς",    "ω",    "\xE2\x84\xA6", "ǅ",    "ǆ",        "İ",        "i", " ", "_", "1",
    "\n", "\r\n", "\xC3", "\xA4", "\x80",         "\xFF", "\xE2\x84", "\xF0\x9F", "😀", "é",
};

std::string RandomText(std::mt19937& random, std::size_t pieces) {
  std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
  std::string text;
  for (std::size_t i = 0; i < pieces; ++i) text += kPieces[pick(random)];
  return text;
}

TEST(LookoutTest, RandomTextsGiveTheSameOccurrencesAsTheScan) {
  std::mt19937 random(20261218);
  std::uniform_int_distribution<std::size_t> patternLength(1, 3), textLength(0, 120);
  std::size_t found = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::string pattern = RandomText(random, patternLength(random));
    const std::string text = RandomText(random, textLength(random));
    for (const bool wholeWords : {false, true}) {
      const CaselessPattern p(pattern, wholeWords);
      const Ranges scanned = p.FindAllByScan(text);
      found += scanned.size();
      ASSERT_EQ(p.FindAll(text), scanned) << "pattern \"" << pattern << "\" in \"" << text << "\"";
    }
  }
  EXPECT_GT(found, 10000u) << "the texts must hold occurrences to compare";
}

}  // namespace
}  // namespace kladdo::test
