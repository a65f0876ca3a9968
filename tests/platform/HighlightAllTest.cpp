// SPDX-License-Identifier: GPL-3.0-or-later
// Highlight-all on the real editor: every occurrence in the whole text,
// letter case ignored (umlauts too), literally, following edits; the empty
// text removes all marks. Alt+M does the same for the word at the caret.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "EditorTestSupport.h"
#include "platform/EditorMarkers.h"

namespace kladdo::test {
namespace {

using S = QsciScintillaBase;
// The search and the word at the caret have separate indicators, so one marking can be read,
// replaced or removed without touching the other.
constexpr int kSearch = editor::kHighlightAllIndicator;
constexpr int kWord = editor::kWordHighlightIndicator;

// `marked` holds both the text and the expected result: ParseMarks takes the "«" and "»" out and
// returns the byte ranges that lay between them.
struct MarkCase {
  std::string name;
  std::string marked;
  std::string search;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class HighlightAllTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(HighlightAllTest, MarksEveryOccurrence) {
  const auto& c = GetParam();
  EditorWindow window;
  TextEditor& editor = *window.editor();
  // Ranges count bytes, not characters. "«Äpfel» und «äpfel»" gives [0, 6) and [11, 17), because
  // each umlaut takes two bytes in UTF-8.
  const auto [text, expected] = ParseMarks(c.marked);
  editor.SetText(text);
  // A caret away from position 0 is needed here: if marking set it back to the start, a caret
  // already there would not show it.
  editor.SetCaret(1, 2);
  const long caret = editor.SendScintilla(S::SCI_GETCURRENTPOS);
  editor.HighlightAll(c.search);
  EXPECT_EQ(IndicatorRanges(editor, kSearch), expected);
  EXPECT_EQ(editor.HighlightedText(), c.search);
  // Marking neither moves the caret nor selects.
  EXPECT_EQ(editor.SendScintilla(S::SCI_GETCURRENTPOS), caret);
  EXPECT_EQ(editor.SendScintilla(S::SCI_GETANCHOR), caret);
  EXPECT_EQ(editor.SendScintilla(S::SCI_GETFIRSTVISIBLELINE), 0);
}

// The dot, star and bracket cases would match differently, or not at all, if the search text were
// taken as a regular expression. The names become part of the test names, so they must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, HighlightAllTest,
                         ::testing::Values(MarkCase{"UmlautsAndCase", "«Äpfel» und «äpfel»\n«ÄPFEL»", "äpfel"},
                                           MarkCase{"InsideWords", "Rat«haus», «Haus»aufgabe\n\nMiets«HAUS»", "HAUS"},
                                           MarkCase{"Dot", "1«.»5 + 2«.»5 = 4", "."},
                                           MarkCase{"Star", "a«*»b «*» c", "*"},
                                           MarkCase{"Bracket", "«[»1] «[»2] (x)", "["},
                                           MarkCase{"EmptyMarksNothing", "abc abc", ""},
                                           MarkCase{"NotFound", "abc", "x"}),
                         [](const ::testing::TestParamInfo<MarkCase>& info) { return info.param.name; });

TEST(HighlightAll, ALargeTextIsMarkedInViewAtOnceAndEverywhereSoon) {
  EditorWindow window;
  TextEditor& editor = *window.editor();
  std::string text;
  // Each line contains the word once with other text around it, so no two marks touch and
  // IndicatorRanges returns one range per line.
  for (int i = 0; i < 200000; ++i) text += "Zeile mit Haus " + std::to_string(i) + "\n";  // about 4 MB
  editor.SetText(text);
  editor.HighlightAll("haus");
  EXPECT_TRUE(editor.HighlightPending());
  const auto first = IndicatorRanges(editor, kSearch);
  ASSERT_FALSE(first.empty());
  // "Zeile mit " is 10 bytes long, so the first "Haus" starts at byte 10.
  EXPECT_EQ(first.front().first, 10) << "the lines in view are marked at once";
  // Lines removed above the lines still to do must not make any line be missed.
  QCoreApplication::processEvents();  // one slice
  // The edit below has to fall into the middle of the work. If the marking were already finished,
  // the test would pass without checking that.
  ASSERT_TRUE(editor.HighlightPending());
  editor.SetCaret(1, 1);
  // Each Ctrl+Y deletes the first line and moves all later ones up by one. Work that went on at a
  // fixed line number would skip three lines, and fewer than 199997 ranges would be found.
  for (int i = 0; i < 3; ++i) QTest::keyClick(&editor, Qt::Key_Y, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.HighlightPending(); }, 10000));
  const auto all = IndicatorRanges(editor, kSearch);
  EXPECT_EQ(all.size(), 200000u - 3);
  const std::string now = editor.Text();
  // The count alone would not notice marks shifted by the deletions, so the start of each range is
  // compared with the text as it is now.
  for (const auto& [from, to] : all) ASSERT_EQ(now.substr(static_cast<std::size_t>(from), 4), "Haus");
}

TEST(HighlightAll, EmptyTextRemovesAllMarks) {
  EditorWindow window;
  TextEditor& editor = *window.editor();
  editor.SetText("Haus und Haus\nHaus");
  editor.HighlightAll("haus");
  EXPECT_EQ(IndicatorRanges(editor, kSearch).size(), 3u);
  editor.HighlightAll("");
  EXPECT_TRUE(IndicatorRanges(editor, kSearch).empty());
  // Typing the word that was searched for would bring back a mark if the old search were still
  // remembered.
  Type(&editor, QStringLiteral("Haus"));
  EXPECT_TRUE(IndicatorRanges(editor, kSearch).empty()) << "no marking left in force";
}

TEST(HighlightAll, ANewSearchReplacesTheOldMarks) {
  EditorWindow window;
  TextEditor& editor = *window.editor();
  editor.SetText("Haus Maus");
  editor.HighlightAll("haus");
  editor.HighlightAll("maus");
  EXPECT_EQ(IndicatorRanges(editor, kSearch), (std::vector<std::pair<long, long>>{{5, 9}}));
}

// Edits after marking, by keys: the marks stay right.
struct EditCase {
  std::string name;
  std::string before;  // with the caret
  std::string search;
  std::vector<Key> keys;
  std::string marked;  // afterwards
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class HighlightAllEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(HighlightAllEditTest, MarksFollowTheEdit) {
  const auto& c = GetParam();
  EditorWindow window;
  TextEditor& editor = *window.editor();
  SetMarked(editor, c.before);
  // The search is set once, before the keys. The marks compared at the end therefore come from
  // following the edits, not from a new search.
  editor.HighlightAll(c.search);
  PressAll(&editor, c.keys);
  const auto [text, expected] = ParseMarks(c.marked);
  EXPECT_EQ(editor.Text(), text);
  EXPECT_EQ(IndicatorRanges(editor, kSearch), expected);
}

// Carries only the text and no real key code, so characters without a Qt key of their own can be
// sent, too. The text is read as UTF-8, which "Ä" needs.
Key Typed(const char* text) { return {Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(text)}; }

// Adjacent ranges come back joined, which matters for the paste case: "Haus " with two pastes
// becomes "Haus HausHaus", whose last two hits [5, 9) and [9, 13) are expected as one range. In
// the last case Insert switches to overwriting, so "M" replaces the "H" and the mark has to go.
INSTANTIATE_TEST_SUITE_P(
    Cases, HighlightAllEditTest,
    ::testing::Values(
        EditCase{"TypingCompletesAWord", "Maus und Ha|s", "haus", {Typed("u")}, "Maus und «Haus»"},
        EditCase{"TypingAnUmlautCompletesAWord", "|pfel, Äpfel", "äpfel", {Typed("Ä")}, "«Äpfel», «Äpfel»"},
        EditCase{"TypingBreaksAWord", "Ha|us und Haus", "haus", {Typed("x")}, "Haxus und «Haus»"},
        EditCase{"TypingAfterAMarkDoesNotGrowIt", "Haus| Maus", "haus", {Typed("e")}, "«Haus»e Maus"},
        EditCase{"EnterSplitsAWord", "Ha|us\nHaus", "haus", {{Qt::Key_Return}}, "Ha\nus\n«Haus»"},
        EditCase{"BackspaceJoinsAWord", "Ha\n|us", "haus", {{Qt::Key_Backspace}}, "«Haus»"},
        EditCase{"DeletingALine", "a\nH|aus\nHaus", "haus", {{Qt::Key_Y, Qt::ControlModifier}}, "a\n«Haus»"},
        EditCase{"UndoBringsTheMarkBack", "Ha|us", "haus", {Typed("x"), {Qt::Key_Z, Qt::ControlModifier}}, "«Haus»"},
        EditCase{"PasteBringsNewOccurrences",
                 "^Haus| ",
                 "haus",
                 {{Qt::Key_C, Qt::ControlModifier},
                  {Qt::Key_End},
                  {Qt::Key_V, Qt::ControlModifier},
                  {Qt::Key_V, Qt::ControlModifier}},
                 "«Haus» «HausHaus»"},
        EditCase{"OtherLinesKeepTheirMarks", "Haus\nx|\nHaus", "haus", {Typed("y")}, "«Haus»\nxy\n«Haus»"},
        EditCase{"PatternCharactersWhileTyping", "a|", ".", {Typed("."), Typed("b"), Typed(".")}, "a«.»b«.»"},
        EditCase{"OverwritingReplacesAMark", "|Haus", "haus", {{Qt::Key_Insert}, Typed("M")}, "Maus"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST(HighlightAll, MarksFollowTextSetByTheProgram) {
  EditorWindow window;
  TextEditor& editor = *window.editor();
  // The search is set while the editor is still empty; it stays in force and applies to the text
  // that arrives afterwards.
  editor.HighlightAll("haus");
  editor.SetText("Haus\nMaus\nhaus");
  EXPECT_EQ(IndicatorRanges(editor, kSearch), (std::vector<std::pair<long, long>>{{0, 4}, {10, 14}}));
  editor.SetCaret(2, 1);
  // The inserted byte moves the last hit from [10, 14) to [11, 15), while "HMaus" gives no new
  // one.
  editor.ReplaceSelectionBytes("H");
  EXPECT_EQ(editor.Text(), "Haus\nHMaus\nhaus");
  EXPECT_EQ(IndicatorRanges(editor, kSearch), (std::vector<std::pair<long, long>>{{0, 4}, {11, 15}}));
  // Edits sent to Scintilla directly are marked from the event loop.
  editor.SendScintilla(S::SCI_SETTARGETRANGE, 6UL, 7L);
  editor.SendScintilla(S::SCI_REPLACETARGET, static_cast<uintptr_t>(0), "");
  // The marks for such an edit come later, from the event loop, so the test waits for them instead
  // of comparing at once.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return IndicatorRanges(editor, kSearch) == std::vector<std::pair<long, long>>{{0, 4}, {5, 9}, {10, 14}};
  }));
}

TEST(HighlightAll, AltMSwitchesTheWordAtTheCaret) {
  EditorWindow window;
  TextEditor& editor = *window.editor();
  SetMarked(editor, "Ha|us Hausaufgabe\nhaus, Rathaus HAUS");
  Press(&editor, {Qt::Key_M, Qt::AltModifier});
  // Whole words only.
  EXPECT_EQ(IndicatorRanges(editor, kWord), ParseMarks("«Haus» Hausaufgabe\n«haus», Rathaus «HAUS»").second);
  EXPECT_TRUE(IndicatorRanges(editor, kSearch).empty()) << "the search marking is another one";
  // The marks follow edits, too.
  PressAll(&editor, {{Qt::Key_End, Qt::ControlModifier}});
  // The leading space keeps the new word apart from "HAUS"; without it the two would form one
  // longer word and neither would count as a whole-word hit.
  Type(&editor, QStringLiteral(" haus"));
  EXPECT_EQ(IndicatorRanges(editor, kWord).size(), 4u);
  // The second Alt+M switches the marking off, although the caret has moved to another occurrence
  // in the meantime.
  Press(&editor, {Qt::Key_M, Qt::AltModifier});
  EXPECT_TRUE(IndicatorRanges(editor, kWord).empty());
  // Between words there is no word to mark.
  SetMarked(editor, "a  | b");
  Press(&editor, {Qt::Key_M, Qt::AltModifier});
  EXPECT_TRUE(IndicatorRanges(editor, kWord).empty());
}

}  // namespace
}  // namespace kladdo::test
