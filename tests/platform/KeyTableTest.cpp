// SPDX-License-Identifier: GPL-3.0-or-later
// The key table, entry by entry: a small text with its caret, the key (or a
// few keys) sent as real key events to the real editor, and the text, caret
// and selection afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <functional>
#include <memory>
#include <set>

#include "EditorTestSupport.h"
#include "platform/EditorKeyMap.h"

namespace kladdo::test {
namespace {

using S = QsciScintillaBase;
using Ranges = std::vector<std::pair<long, long>>;

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

// The key carries no text, so these cases test what the editor does with the key itself, not the
// insertion of a character.
Key K(Qt::Key key, Qt::KeyboardModifiers modifiers = kNone) { return {key, modifiers}; }
// The reverse of K: text under an unknown key and without modifiers, so it matches no shortcut and
// can only be typed. One call stands for one key press; an emoji comes as one text of two UTF-16
// units.
Key T(const char* text) { return {Qt::Key_unknown, kNone, QString::fromUtf8(text)}; }
// A key as X11 reports it: the layout's key and text, and the physical key's code.
Key X(Qt::Key key, Qt::KeyboardModifiers modifiers, const char* text, quint32 code) {
  return {key, modifiers, QString::fromUtf8(text), code};
}
// X11 key codes of the digit row: "1" is 10, "9" is 18, "0" is 19.
quint32 DigitCode(int n) { return n == 0 ? 19 : static_cast<quint32>(9 + n); }
// Relies on Qt numbering Key_0 to Key_9 in sequence, so n must stay within 0 to 9. No physical key
// code is passed, unlike in X, so the digit has to be recognised by the key alone.
Key Digit(int n, Qt::KeyboardModifiers modifiers) { return K(static_cast<Qt::Key>(Qt::Key_0 + n), modifiers); }

// In the marked texts "|" is the caret and "^" the other end of the selection, the anchor; without
// "^" nothing is selected. "a^bc|d" is the text "abcd" with "bc" selected and the caret behind it,
// while "a|bc^d" is the same range selected backwards.
struct KeyCase {
  // Becomes part of the test's name, so it may hold only ASCII letters, digits and underscores and
  // must be unique within its list.
  std::string name;
  std::string before;
  // Sent in order to the same editor, so a later key meets the mode, clipboard and bookmarks the
  // earlier ones left.
  std::vector<Key> keys;
  // Compared with its markers only while "columns" is empty. With columns, a "|" in here would be
  // taken for a character of the text.
  std::string after;
  // Set for a column selection: its ranges; "after" is then the plain text.
  Ranges columns = {};
  // After typing over a column the carets are several selections, one per
  // line, no longer one rectangle.
  bool rectangle = true;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. Without it a failure would print the bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// With Shift the anchor stays and only the caret moves: ShiftLeft from "ab|c" leaves the anchor at
// 2 and puts the caret at 1, giving "a|b^c". The texts are shorter than a page, so the page keys
// stop at the first or last line and keep the column.
std::vector<KeyCase> MovementCases() {
  return {
      {"Up", "ab\ncd|", {K(Qt::Key_Up)}, "ab|\ncd"},
      {"Down", "a|b\ncd", {K(Qt::Key_Down)}, "ab\nc|d"},
      {"Left", "ab|c", {K(Qt::Key_Left)}, "a|bc"},
      {"Right", "a|bc", {K(Qt::Key_Right)}, "ab|c"},
      {"ShiftUp", "ab\ncd|", {K(Qt::Key_Up, kShift)}, "ab|\ncd^"},
      {"ShiftDown", "a|b\ncd", {K(Qt::Key_Down, kShift)}, "a^b\nc|d"},
      {"ShiftLeft", "ab|c", {K(Qt::Key_Left, kShift)}, "a|b^c"},
      {"ShiftRight", "a|bc", {K(Qt::Key_Right, kShift)}, "a^b|c"},
      {"PlainMoveEndsTheSelection", "a^bc|d", {K(Qt::Key_Right)}, "abcd|"},
      {"CtrlLeft", "eins zwei|", {K(Qt::Key_Left, kCtrl)}, "eins |zwei"},
      {"CtrlRight", "|eins zwei", {K(Qt::Key_Right, kCtrl)}, "eins |zwei"},
      {"CtrlShiftLeft", "eins zwei|", {K(Qt::Key_Left, kCtrl | kShift)}, "eins |zwei^"},
      {"CtrlShiftRight", "|eins zwei", {K(Qt::Key_Right, kCtrl | kShift)}, "^eins |zwei"},
      {"PageUp", "ab\ncd\nef|", {K(Qt::Key_PageUp)}, "ab|\ncd\nef"},
      {"PageDown", "a|b\ncd\nef", {K(Qt::Key_PageDown)}, "ab\ncd\ne|f"},
      {"ShiftPageUp", "ab\ncd\nef|", {K(Qt::Key_PageUp, kShift)}, "ab|\ncd\nef^"},
      {"ShiftPageDown", "a|b\ncd\nef", {K(Qt::Key_PageDown, kShift)}, "a^b\ncd\ne|f"},
      // A short text fills only the top of the page.
      {"CtrlPageUp", "ab\ncd\ne|f", {K(Qt::Key_PageUp, kCtrl)}, "a|b\ncd\nef"},
      {"CtrlPageDown", "a|b\ncd\nef", {K(Qt::Key_PageDown, kCtrl)}, "ab\ncd\ne|f"},
      {"CtrlShiftPageUp", "ab\ncd\ne|f", {K(Qt::Key_PageUp, kCtrl | kShift)}, "a|b\ncd\ne^f"},
      {"CtrlShiftPageDown", "a|b\ncd\nef", {K(Qt::Key_PageDown, kCtrl | kShift)}, "a^b\ncd\ne|f"},
      {"HomeGoesToTheVeryStart", "  ab|c", {K(Qt::Key_Home)}, "|  abc"},
      {"End", "a|bc\nd", {K(Qt::Key_End)}, "abc|\nd"},
      {"ShiftHome", "ab|c", {K(Qt::Key_Home, kShift)}, "|ab^c"},
      {"ShiftEnd", "a|bc\nd", {K(Qt::Key_End, kShift)}, "a^bc|\nd"},
      {"CtrlHome", "ab\ncd|", {K(Qt::Key_Home, kCtrl)}, "|ab\ncd"},
      {"CtrlEnd", "|ab\ncd", {K(Qt::Key_End, kCtrl)}, "ab\ncd|"},
      {"CtrlShiftHome", "ab\nc|d", {K(Qt::Key_Home, kCtrl | kShift)}, "|ab\nc^d"},
      {"CtrlShiftEnd", "a|b\ncd", {K(Qt::Key_End, kCtrl | kShift)}, "a^b\ncd|"},
      // Nothing to scroll in a short text: text and caret stay.
      {"CtrlUp", "ab\ncd|", {K(Qt::Key_Up, kCtrl)}, "ab\ncd|"},
      {"CtrlDown", "a|b\ncd", {K(Qt::Key_Down, kCtrl)}, "a|b\ncd"},
  };
}

// The clipboard cases move the caret between copying and pasting: pasting "bc" over the still
// selected "bc" would leave the text as it was and prove nothing. One indent is two blanks;
// unindenting takes at most that, so "   ab" keeps one blank, while " cd" loses the only one it
// has. Ctrl+Y on the last line also takes the line break before it, so that no empty line remains.
std::vector<KeyCase> EditingCases() {
  return {
      {"TypingInserts", "a|c", {T("b")}, "ab|c"},
      {"TypingUmlauts", "a|", {T("ä"), T("ß")}, "aäß|"},
      {"ShiftSpaceIsABlank", "a|", {Key{Qt::Key_Space, kShift, " "}}, "a |"},
      {"InsertSwitchesToOverwriting", "a|bc", {K(Qt::Key_Insert), T("X")}, "aX|c"},
      {"InsertTwiceInsertsAgain", "a|bc", {K(Qt::Key_Insert), K(Qt::Key_Insert), T("X")}, "aX|bc"},
      {"CtrlCCopiesCtrlVPastes", "a^bc|d", {K(Qt::Key_C, kCtrl), K(Qt::Key_End), K(Qt::Key_V, kCtrl)}, "abcdbc|"},
      {"CtrlInsertCopiesShiftInsertPastes",
       "a^bc|d",
       {K(Qt::Key_Insert, kCtrl), K(Qt::Key_Home), K(Qt::Key_Insert, kShift)},
       "bc|abcd"},
      {"CtrlXCuts", "a^bc|d", {K(Qt::Key_X, kCtrl), K(Qt::Key_End), K(Qt::Key_V, kCtrl)}, "adbc|"},
      {"ShiftDeleteCuts", "a^bc|d", {K(Qt::Key_Delete, kShift), K(Qt::Key_Home), K(Qt::Key_Insert, kShift)}, "bc|ad"},
      {"Delete", "a|bc", {K(Qt::Key_Delete)}, "a|c"},
      {"Backspace", "ab|c", {K(Qt::Key_Backspace)}, "a|c"},
      {"ShiftBackspace", "ab|c", {K(Qt::Key_Backspace, kShift)}, "a|c"},
      {"CtrlBackspaceDeletesTheWordBefore", "abc def|", {K(Qt::Key_Backspace, kCtrl)}, "abc |"},
      {"CtrlTDeletesToTheEndOfTheWord", "Hal|lo Welt", {K(Qt::Key_T, kCtrl)}, "Hal| Welt"},
      {"CtrlYDeletesTheLine", "eins\nzw|ei\ndrei", {K(Qt::Key_Y, kCtrl)}, "eins\n|drei"},
      {"CtrlYDeletesTheLastLine", "eins\nzwei\ndr|ei", {K(Qt::Key_Y, kCtrl)}, "eins\n|zwei"},
      {"CtrlYEmptiesTheOnlyLine", "ab|c", {K(Qt::Key_Y, kCtrl)}, "|"},
      {"CtrlShiftYDeletesToTheEndOfTheLine", "ab|cd\nef", {K(Qt::Key_Y, kCtrl | kShift)}, "ab|\nef"},
      {"CtrlZUndoes", "ab|", {T("x"), K(Qt::Key_Z, kCtrl)}, "ab|"},
      {"AltBackspaceUndoes", "ab|", {T("x"), K(Qt::Key_Backspace, kAlt)}, "ab|"},
      {"CtrlShiftZRedoes", "ab|", {T("x"), K(Qt::Key_Z, kCtrl), K(Qt::Key_Z, kCtrl | kShift)}, "abx|"},
      {"ShiftAltBackspaceRedoes", "ab|", {T("x"), K(Qt::Key_Z, kCtrl), K(Qt::Key_Backspace, kShift | kAlt)}, "abx|"},
      {"EnterBreaksTheLine", "ab|cd", {K(Qt::Key_Return)}, "ab\n|cd"},
      {"KeypadEnterBreaksTheLine", "ab|cd", {K(Qt::Key_Enter, Qt::KeypadModifier)}, "ab\n|cd"},
      {"CtrlMBreaksTheLine", "ab|cd", {K(Qt::Key_M, kCtrl)}, "ab\n|cd"},
      {"CtrlNBreaksAfterTheCaret", "ab|cd", {K(Qt::Key_N, kCtrl)}, "ab|\ncd"},
      {"CtrlNReplacesTheSelection", "a^bc|d", {K(Qt::Key_N, kCtrl)}, "a|\nd"},
      {"CtrlASelectsAll", "ab|c\nd", {K(Qt::Key_A, kCtrl)}, "|abc\nd^"},
      {"CtrlShiftIIndentsTheSelectedLines", "^ab\ncd|", {K(Qt::Key_I, kCtrl | kShift)}, "^  ab\n  cd|"},
      {"CtrlShiftIIndentsTheCaretLine", "x\na|b", {K(Qt::Key_I, kCtrl | kShift)}, "x\n  a|b"},
      {"CtrlShiftILeavesALineSelectedOnlyAtItsStart", "^ab\n|cd", {K(Qt::Key_I, kCtrl | kShift)}, "^  ab\n|cd"},
      {"CtrlShiftUUnindentsTheSelectedLines", "^   ab\n cd|", {K(Qt::Key_U, kCtrl | kShift)}, "^ ab\ncd|"},
      {"CtrlShiftUTakesALeadingTab", "\tab|", {K(Qt::Key_U, kCtrl | kShift)}, "ab|"},
      {"CtrlShiftUWithoutIndentChangesNothing", "ab|", {K(Qt::Key_U, kCtrl | kShift)}, "ab|"},
      {"Tab", "ab|", {K(Qt::Key_Tab)}, "ab\t|"},
      {"ShiftTab", "\t|ab", {K(Qt::Key_Tab, kShift)}, "|ab"},
      {"BacktabKey", "\t|ab", {K(Qt::Key_Backtab, kShift)}, "|ab"},
  };
}

// The pattern is to set a bookmark, move the caret away with Ctrl+Home or Ctrl+End, then go to the
// bookmark. Without the move in between, a key that does nothing would pass as well.
std::vector<KeyCase> BookmarkCases() {
  std::vector<KeyCase> cases;
  // Each digit is tried, since a digit has its own pair of keys, one to set and one to go.
  for (int n = 0; n <= 9; ++n) {
    const std::string digit = std::to_string(n);
    cases.push_back({"CtrlShift" + digit + "SetsAndCtrl" + digit + "GoesTo",
                     "a\nb|c\nd",
                     {Digit(n, kCtrl | kShift), K(Qt::Key_End, kCtrl), Digit(n, kCtrl)},
                     "a\nb|c\nd"});
  }
  // A German layout reports Ctrl+Shift+7 as Ctrl+Shift+/.
  cases.push_back({"GermanCtrlShift7SetsBookmark7",
                   "a\nb|c\nd",
                   {X(Qt::Key_Slash, kCtrl | kShift, "/", DigitCode(7)), K(Qt::Key_End, kCtrl),
                    X(Qt::Key_7, kCtrl, "7", DigitCode(7))},
                   "a\nb|c\nd"});
  // Zero needs a case of its own because its key lies behind the 9 on the row: DigitCode gives 19,
  // where 9 + n would give 9.
  cases.push_back({"GermanCtrlShift0SetsBookmark0",
                   "a|b\nc",
                   {X(Qt::Key_Equal, kCtrl | kShift, "=", DigitCode(0)), K(Qt::Key_End, kCtrl),
                    X(Qt::Key_0, kCtrl, "0", DigitCode(0))},
                   "a|b\nc"});
  // Setting arrives as "&" and is known only by the key code, going there arrives as a plain 7
  // without a code. Both must lead to the same bookmark.
  cases.push_back({"UsCtrlShift7SetsBookmark7",
                   "a\nb|c\nd",
                   {X(Qt::Key_Ampersand, kCtrl | kShift, "&", DigitCode(7)), K(Qt::Key_End, kCtrl), Digit(7, kCtrl)},
                   "a\nb|c\nd"});
  // On this layout the unshifted key gives "è", so here it is the going, not the setting, that
  // depends on the key code.
  cases.push_back({"FrenchCtrl7GoesToBookmark7",
                   "a\nb|c\nd",
                   {Digit(7, kCtrl | kShift), K(Qt::Key_End, kCtrl), X(Qt::Key_Egrave, kCtrl, "è", DigitCode(7))},
                   "a\nb|c\nd"});
  // The bookmark is gone after the second press, so Ctrl+5 leaves the caret where Ctrl+End put it,
  // behind "d".
  cases.push_back({"SecondSetOnTheLineRemoves",
                   "a\nb|c\nd",
                   {Digit(5, kCtrl | kShift), Digit(5, kCtrl | kShift), K(Qt::Key_End, kCtrl), Digit(5, kCtrl)},
                   "a\nbc\nd|"});
  // A number marks one line at a time: set on "a" and then on "b", Ctrl+2 must land on "b".
  cases.push_back(
      {"SetOnAnotherLineMoves",
       "a|\nb\nc",
       {Digit(2, kCtrl | kShift), K(Qt::Key_Down), Digit(2, kCtrl | kShift), K(Qt::Key_End, kCtrl), Digit(2, kCtrl)},
       "a\nb|\nc"});
  // Depends on an editor that has no bookmark 4 left over from another case.
  cases.push_back({"UnsetBookmarkDoesNothing", "a|b", {Digit(4, kCtrl)}, "a|b"});
  cases.push_back(
      {"BookmarkFollowsItsLine",
       "a|b\nc",
       {Digit(1, kCtrl | kShift), K(Qt::Key_Home, kCtrl), K(Qt::Key_Return), K(Qt::Key_End, kCtrl), Digit(1, kCtrl)},
       "\na|b\nc"});
  // Not a digit key: neither a bookmark nor text.
  cases.push_back({"CtrlShiftSlashWithoutDigitKeyIsNothing",
                   "a\nb|c",
                   {X(Qt::Key_Slash, kCtrl | kShift, "/", 61), K(Qt::Key_Home, kCtrl), Digit(7, kCtrl)},
                   "|a\nbc"});
  return cases;
}

// Column ranges are byte positions in the whole text, a line break counting as one byte, and the
// smaller position comes first whichever way the column was drawn. In "abcd\nefgh" the second line
// begins at 5, so columns 2 to 3 are {2, 3} and {7, 8}. A line too short for the column gives an
// empty range at its end: in ColumnPastShortLines "ab" runs from 5 to 7 and yields {7, 7}.
std::vector<KeyCase> SelectionModeCases() {
  return {
      {"CtrlShiftCThenShiftKeysSelectAColumn",
       "ab|cd\nefgh\n",
       {K(Qt::Key_C, kCtrl | kShift), K(Qt::Key_Down, kShift), K(Qt::Key_Right, kShift)},
       "abcd\nefgh\n",
       {{2, 3}, {7, 8}}},
      {"ColumnModeMakesAColumnOfTheSelection",
       "a^bc|d\nefgh",
       {K(Qt::Key_C, kCtrl | kShift), K(Qt::Key_Down, kShift)},
       "abcd\nefgh",
       {{1, 3}, {6, 8}}},
      {"ColumnModeWithWordKeys",
       "ab|cd ef\nabcd ef",
       {K(Qt::Key_C, kCtrl | kShift), K(Qt::Key_Down, kShift), K(Qt::Key_Right, kCtrl | kShift)},
       "abcd ef\nabcd ef",
       {{2, 5}, {10, 13}}},
      {"CtrlShiftNBackToNormal",
       "ab|cd\nefgh",
       {K(Qt::Key_C, kCtrl | kShift), K(Qt::Key_N, kCtrl | kShift), K(Qt::Key_Down, kShift)},
       "ab^cd\nef|gh"},
      {"CtrlShiftNMakesAStreamOfAColumn",
       "ab|cd\nefgh",
       {K(Qt::Key_Down, kShift | kAlt), K(Qt::Key_Right, kShift | kAlt), K(Qt::Key_N, kCtrl | kShift)},
       "ab^cd\nefg|h"},
      {"CtrlShiftLThenShiftDownSelectsLines",
       "ab|cd\nefgh\nij",
       {K(Qt::Key_L, kCtrl | kShift), K(Qt::Key_Down, kShift)},
       "^abcd\nefgh\n|ij"},
      {"LineModeGoesOnFromTheCaret",
       "ab|cd\nefgh\nij",
       {K(Qt::Key_L, kCtrl | kShift), K(Qt::Key_Down, kShift), K(Qt::Key_Down, kShift)},
       "^abcd\nefgh\nij|"},
      {"LineModeUpwards", "abcd\nefgh\nij|", {K(Qt::Key_L, kCtrl | kShift), K(Qt::Key_Up, kShift)}, "abcd\n|efgh\nij^"},
      {"LineModeMakesLinesOfTheSelection", "a^b\nc|d\ne", {K(Qt::Key_L, kCtrl | kShift)}, "^ab\ncd\n|e"},
      {"ShiftAltDown", "ab|cd\nefgh", {K(Qt::Key_Down, kShift | kAlt)}, "abcd\nefgh", {{2, 2}, {7, 7}}},
      {"ShiftAltUp", "abcd\nef|gh", {K(Qt::Key_Up, kShift | kAlt)}, "abcd\nefgh", {{2, 2}, {7, 7}}},
      {"ShiftAltRight", "ab|cd", {K(Qt::Key_Right, kShift | kAlt)}, "abcd", {{2, 3}}},
      {"ShiftAltLeft", "ab|cd", {K(Qt::Key_Left, kShift | kAlt)}, "abcd", {{1, 2}}},
      {"ShiftAltHome",
       "ab|cd\nefgh",
       {K(Qt::Key_Down, kShift | kAlt), K(Qt::Key_Home, kShift | kAlt)},
       "abcd\nefgh",
       {{0, 2}, {5, 7}}},
      {"ShiftAltEnd",
       "ab|cd\nefgh",
       {K(Qt::Key_Down, kShift | kAlt), K(Qt::Key_End, kShift | kAlt)},
       "abcd\nefgh",
       {{2, 4}, {7, 9}}},
      {"ShiftAltPageDown", "ab|cd\nefgh", {K(Qt::Key_PageDown, kShift | kAlt)}, "abcd\nefgh", {{2, 2}, {7, 7}}},
      {"ShiftAltPageUp", "abcd\nef|gh", {K(Qt::Key_PageUp, kShift | kAlt)}, "abcd\nefgh", {{2, 2}, {7, 7}}},
      {"CtrlShiftAltPageDown",
       "ab|cd\nefgh",
       {K(Qt::Key_PageDown, kCtrl | kShift | kAlt)},
       "abcd\nefgh",
       {{2, 2}, {7, 7}}},
      {"CtrlShiftAltPageUp", "abcd\nef|gh", {K(Qt::Key_PageUp, kCtrl | kShift | kAlt)}, "abcd\nefgh", {{2, 2}, {7, 7}}},
      {"CtrlShiftAltHome", "abcd\nef|gh", {K(Qt::Key_Home, kCtrl | kShift | kAlt)}, "abcd\nefgh", {{0, 2}, {5, 7}}},
      {"CtrlShiftAltEnd", "ab|cd\nefgh", {K(Qt::Key_End, kCtrl | kShift | kAlt)}, "abcd\nefgh", {{2, 4}, {7, 9}}},
      {"ColumnPastShortLines",
       "abcd|\nab\nabcd",
       {K(Qt::Key_Down, kShift | kAlt), K(Qt::Key_Down, kShift | kAlt), K(Qt::Key_Left, kShift | kAlt)},
       "abcd\nab\nabcd",
       {{3, 4}, {7, 7}, {11, 12}}},
  };
}

// Typing, Backspace and Delete over a column act on every line of it; a run
// typed in overwrite mode is one undo step, as in insert mode. Undo leaves the
// caret where Scintilla puts it: behind the first character it brings back.
std::vector<KeyCase> ColumnAndOverwriteCases() {
  // Pressed once this makes a column without width: from "ab|cd" over "efgh" it gives {2, 2} and
  // {7, 7}. Typing into it inserts on both lines and replaces nothing.
  const Key columnDown = K(Qt::Key_Down, kShift | kAlt);
  // Widens the column by one character, so that there is something to replace or delete.
  const Key columnRight = K(Qt::Key_Right, kShift | kAlt);
  const Key undo = K(Qt::Key_Z, kCtrl);
  // Insert is a toggle, so this means overwriting only because the editor starts in insert mode.
  // Pressed twice in a case it would switch back.
  const Key overwrite = K(Qt::Key_Insert);
  // Positions count UTF-8 bytes after the edit. The emoji has four, so the first caret stands at 1
  // + 4 = 5; the second line then begins at 7 and its caret stands at 12. Past the end of a short
  // line blanks fill the gap: "a" becomes "a  X", with the X in the column it has on the other
  // lines. For an undo, follow BackspaceEndsTheOverwriteStep: X and Y make "XY|cdef", Backspace
  // "X|cdef", Q "XQ|def", and the undo takes back only the Q, giving "Xc|def".
  return {
      {"TypingOverAColumnReplacesItOnEveryLine",
       "ab|cd\nefgh\nijkl",
       {columnDown, columnDown, columnRight, T("X")},
       "abXd\nefXh\nijXl",
       {{3, 3}, {8, 8}, {13, 13}}, false},
      {"TypingIntoAThinColumnInsertsOnEveryLine",
       "ab|cd\nefgh",
       {columnDown, T("X"), T("Y")},
       "abXYcd\nefXYgh",
       {{4, 4}, {11, 11}}, false},
      {"TypingOverAColumnMadeInColumnMode",
       "ab|cd\nefgh",
       {K(Qt::Key_C, kCtrl | kShift), K(Qt::Key_Down, kShift), K(Qt::Key_Right, kShift), T("X")},
       "abXd\nefXh",
       {{3, 3}, {8, 8}}, false},
      {"TypingPastShortLinesFillsThemUp", "abc|\na\nabc", {columnDown, columnDown, T("X")}, "abcX\na  X\nabcX",
       {{4, 4}, {9, 9}, {14, 14}}, false},
      {"BackspaceOverAColumnDeletesItOnEveryLine",
       "ab|cd\nefgh",
       {columnDown, columnRight, K(Qt::Key_Backspace)},
       "abd\nefh",
       {{2, 2}, {6, 6}}, false},
      {"BackspaceInAThinColumnDeletesOnEveryLine", "ab|cd\nefgh", {columnDown, K(Qt::Key_Backspace)}, "acd\negh",
       {{1, 1}, {5, 5}}, false},
      {"DeleteInAThinColumnDeletesOnEveryLine", "ab|cd\nefgh", {columnDown, K(Qt::Key_Delete)}, "abd\nefh",
       {{2, 2}, {6, 6}}},
      {"ColumnTypingIsOneUndoStep", "ab|cd\nefgh", {columnDown, columnRight, T("X"), T("Y"), undo}, "abcd\nefg|h"},
      {"OverwrittenWordIsOneUndoStep",
       "|abcdefgh",
       {overwrite, T("H"), T("A"), T("L"), T("L"), T("O"), undo},
       "a|bcdefgh"},
      {"OverwrittenWordComesBackWithRedo",
       "|abcdefgh",
       {overwrite, T("H"), T("A"), T("L"), T("L"), T("O"), undo, K(Qt::Key_Z, kCtrl | kShift)},
       "HALLO|fgh"},
      // Capitals and "@" as a keyboard sends them: Shift or AltGr pressed on its own first.
      {"ShiftAndAltGrBetweenTheLettersKeepTheStep",
       "|abcdefgh",
       {overwrite, K(Qt::Key_Shift, kShift), T("H"), K(Qt::Key_AltGr), T("@"), K(Qt::Key_Shift, kShift), T("L"), undo},
       "a|bcdefgh"},
      // Beyond the first 65,536 characters a key's text is a surrogate pair.
      {"TypingAnEmoji", "a|b", {T("👍")}, "a👍|b"},
      {"TypingAnEmojiIsOneUndoStep", "a|b", {T("x"), K(Qt::Key_Right), T("𝄞"), undo}, "axb|"},
      {"TypingAnEmojiOverwrites", "a|bc", {overwrite, T("👍"), T("y")}, "a👍y|"},
      {"TypingAnEmojiOverAColumn", "a|b\ncd", {columnDown, T("👍")}, "a👍b\nc👍d", {{5, 5}, {12, 12}}, false},
      {"InsertedWordIsOneUndoStepToo", "|abcdefgh", {T("H"), T("A"), T("L"), T("L"), T("O"), undo}, "|abcdefgh"},
      {"OverwritingPastTheLineEndIsOneStep", "ab|\ncd", {overwrite, T("x"), T("y"), T("z"), undo}, "ab|\ncd"},
      {"ACaretMoveBeginsANewOverwriteStep",
       "|abcdef",
       {overwrite, T("X"), T("Y"), K(Qt::Key_Right), T("Z"), undo},
       "XYcd|ef"},
      {"TwoOverwriteStepsUndoneInTurn",
       "|abcdef",
       {overwrite, T("X"), T("Y"), K(Qt::Key_Right), T("Z"), undo, undo},
       "a|bcdef"},
      {"BackspaceEndsTheOverwriteStep",
       "|abcdef",
       {overwrite, T("X"), T("Y"), K(Qt::Key_Backspace), T("Q"), undo},
       "Xc|def"},
  };
}

// The bracket jump keeps the side of the bracket the caret was on: from before "(" it goes to
// before ")", from behind ")" to behind "(". Many of the other cases expect nothing to change;
// they compare only text, caret and selection, so they say nothing about folds or highlighting.
// The Alt+X and Ctrl+Alt+E cases send text along with the key, so they fail if that text is typed.
std::vector<KeyCase> OtherCases() {
  std::vector<KeyCase> cases = {
      {"CtrlShiftBFromBeforeABracket", "a|(b)c", {K(Qt::Key_B, kCtrl | kShift)}, "a(b|)c"},
      {"CtrlShiftBBack", "a(b|)c", {K(Qt::Key_B, kCtrl | kShift)}, "a|(b)c"},
      {"CtrlShiftBFromBehindABracket", "a(b)|c", {K(Qt::Key_B, kCtrl | kShift)}, "a(|b)c"},
      {"CtrlShiftBNested", "|[a{b}(c)]", {K(Qt::Key_B, kCtrl | kShift)}, "[a{b}(c)|]"},
      {"CtrlShiftBAwayFromBrackets", "ab|c (d)", {K(Qt::Key_B, kCtrl | kShift)}, "ab|c (d)"},
      {"AltMChangesNoText", "Ha|us Maus", {K(Qt::Key_M, kAlt)}, "Ha|us Maus"},
      {"ShiftAltInsertFoldsNothingHere", "a\n|b", {K(Qt::Key_Insert, kShift | kAlt)}, "a\n|b"},
      {"ShiftAltKeyCode43UnfoldsNothingHere", "a\n|b", {K(Qt::Key_Execute, kShift | kAlt)}, "a\n|b"},
      {"GermanShiftAlt7FoldsNothingHere", "a\n|b", {X(Qt::Key_Slash, kShift | kAlt, "/", DigitCode(7))}, "a\n|b"},
      // Keys outside the table do nothing, QScintilla's defaults included.
      {"CtrlDIsNotDuplicate", "a|b", {K(Qt::Key_D, kCtrl)}, "a|b"},
      {"CtrlLIsNotLineCut", "a|b\nc", {K(Qt::Key_L, kCtrl)}, "a|b\nc"},
      {"CtrlUIsNotLowerCase", "^AB|", {K(Qt::Key_U, kCtrl)}, "^AB|"},
      {"CtrlShiftTIsNotLineCopy", "a|b", {K(Qt::Key_T, kCtrl | kShift)}, "a|b"},
      {"CtrlQ", "a|b", {K(Qt::Key_Q, kCtrl)}, "a|b"},
      {"AltXTypesNothing", "a|b", {Key{Qt::Key_X, kAlt, "x"}}, "a|b"},
      {"CtrlAltTypesNothing", "a|b", {Key{Qt::Key_E, kCtrl | kAlt, "e"}}, "a|b"},
      {"ShiftEnterIsNotInTheTable", "a|b", {K(Qt::Key_Return, kShift)}, "a|b"},
      {"Escape", "a^b|", {K(Qt::Key_Escape)}, "a^b|"},
  };
  // Shift+Alt with a digit must neither type the digit nor move the caret.
  for (int n = 0; n <= 9; ++n)
    cases.push_back({"ShiftAlt" + std::to_string(n) + "FoldsNothingHere", "a\n|b", {Digit(n, kShift | kAlt)}, "a\n|b"});
  return cases;
}

// The cases of one instantiation share a window, and each takes a renewed editor from it.
// GoogleTest treats each instantiation below as a suite of its own, so the window is made and
// deleted once for each.
class KeyTableTest : public ::testing::TestWithParam<KeyCase> {
 protected:
  // Made here and not in a static initialiser, because widgets can only be created once the
  // QApplication exists.
  static void SetUpTestSuite() { window_ = new EditorWindow(); }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  // Static because GoogleTest builds a new fixture object for each case, while the window has to
  // last from one to the next.
  static EditorWindow* window_;
};

EditorWindow* KeyTableTest::window_ = nullptr;

// Sets up a known clipboard and editor, places the marked text, sends the keys and compares. The
// order matters: the clipboard and the editor must be in their starting state before the first
// key.
TEST_P(KeyTableTest, KeyDoesWhatTheTableSays) {
  const KeyCase& c = GetParam();
  // The clipboard outlives the editor and may hold what an earlier case copied. With this known
  // text in it, a copy that does nothing shows: the Ctrl+C case would end in "abcdAblage" and not
  // in "abcdbc".
  QApplication::clipboard()->setText(QStringLiteral("Ablage"));
  // Overwrite mode, selection mode, bookmarks and undo history would otherwise reach from one case
  // into the next, and the result would depend on the order in which they run.
  TextEditor* editor = window_->Renew();
  SetMarked(*editor, c.before);
  PressAll(editor, c.keys);
  // An empty list means an ordinary selection, so a case that expects a column must list its
  // ranges, even those without width.
  if (c.columns.empty()) {
    EXPECT_EQ(WithCaret(*editor), c.after);
    // The marked text alone can't tell a stream selection from a rectangle within one line, so the
    // kind is asked for separately.
    EXPECT_FALSE(editor->SendScintilla(S::SCI_SELECTIONISRECTANGLE));
  } else {
    EXPECT_EQ(editor->Text(), c.after);
    // Scintilla answers with a number; the comparison with 0 makes it a bool that can be set
    // against the flag.
    EXPECT_EQ(editor->SendScintilla(S::SCI_SELECTIONISRECTANGLE) != 0, c.rectangle);
    // Compared in order, from the top line down, also for a column drawn upwards as in ShiftAltUp.
    EXPECT_EQ(Selections(*editor), c.columns);
  }
}

// Without this GoogleTest would number the cases, and a failure would not say which key it was.
std::string CaseName(const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; }

// The full name is made of this prefix, the fixture, the test and the case, as in
// Movement/KeyTableTest.KeyDoesWhatTheTableSays/Up, which can be used as a filter. A new list of
// cases runs only once it has a line here with its own prefix.
INSTANTIATE_TEST_SUITE_P(Movement, KeyTableTest, ::testing::ValuesIn(MovementCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Editing, KeyTableTest, ::testing::ValuesIn(EditingCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Bookmarks, KeyTableTest, ::testing::ValuesIn(BookmarkCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(SelectionModes, KeyTableTest, ::testing::ValuesIn(SelectionModeCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(ColumnsAndOverwrite, KeyTableTest, ::testing::ValuesIn(ColumnAndOverwriteCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Other, KeyTableTest, ::testing::ValuesIn(OtherCases()), CaseName);

// The cases above try chosen keys and would not notice an additional binding; this one looks at
// the table as a whole.
TEST(KeyTable, HasExactlyTheTablesEntriesOnce) {
  EditorWindow window;
  const auto& bindings = window.editor()->keyMap().bindings();
  // Has to be changed together with the table whenever a binding is added or removed.
  EXPECT_EQ(bindings.size(), 105u);
  std::set<int> distinct;
  // toCombined packs the key and its modifiers into one number, so Ctrl+C and Ctrl+Shift+C count
  // as two, while a combination bound twice falls together in the set.
  for (const auto& binding : bindings) distinct.insert(binding.keys.toCombined());
  // One combination bound twice would leave 104 distinct keys against 105 bindings.
  EXPECT_EQ(distinct.size(), bindings.size());
}

// Keys that depend on the page: a long text in a window of known height.
struct PageCase {
  std::string name;
  int firstVisible;  // before
  int caretLine;     // before, from 0; the caret stands in column 3
  Key key;
  // Expected, given the number of whole lines on the page.
  std::function<int(int page)> expectedFirstVisible;
  // Counted from 0, like the lines before the key.
  std::function<int(int page)> expectedCaretLine;
  // True where the anchor must stay at the starting position; otherwise the key must leave no
  // selection.
  bool selects = false;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

// No window is shared here: the results depend on the size and scroll position, so the test builds
// its own.
class PageKeyTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageKeyTest, MovesByThePage) {
  const PageCase& c = GetParam();
  EditorWindow window(QSize(500, 300));
  TextEditor* editor = window.editor();
  std::string text;
  // Each numbered line begins with "Zeile ", so column 3 exists on it and a byte is a character.
  // With 300 lines the text is far longer than a page, and the line numbers used are well away
  // from its end.
  for (int i = 1; i <= 300; ++i) text += "Zeile " + std::to_string(i) + "\n";
  editor->SetText(text);
  // The view is set before the caret, and the caret is then placed by a message that does not
  // scroll. One that brings the caret into view could shift the starting position a case asks for.
  editor->SendScintilla(S::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(c.firstVisible));
  const long start = editor->SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(c.caretLine)) + 3;
  editor->SendScintilla(S::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(start));
  // Moves up and down aim at a remembered x position, which setting the selection by message does
  // not renew. Without this call the caret could land in a column other than 3.
  editor->SendScintilla(S::SCI_CHOOSECARETX);
  // Read from the editor because it depends on the font as well as on the window, and before the
  // key, since the expectations are worked out from it.
  const int page = static_cast<int>(editor->SendScintilla(S::SCI_LINESONSCREEN));
  ASSERT_GT(page, 5);
  Press(editor, c.key);
  EXPECT_EQ(editor->SendScintilla(S::SCI_GETFIRSTVISIBLELINE), c.expectedFirstVisible(page));
  // CaretLine counts from 1, the cases from 0.
  EXPECT_EQ(editor->CaretLine() - 1, c.expectedCaretLine(page));
  EXPECT_EQ(editor->CaretByteInLine(), 3) << "the column stays";
  // Without a selection, anchor and caret coincide, so the anchor is compared with the current
  // position; with one, it must still be where the caret began.
  EXPECT_EQ(editor->SendScintilla(S::SCI_GETANCHOR), c.selects ? start : editor->SendScintilla(S::SCI_GETCURRENTPOS));
}

// Wraps a constant for cases whose result does not depend on the page. The value is captured by
// copy, so the function stays usable after this call has returned.
auto Fixed(int value) {
  return [value](int) { return value; };
}

INSTANTIATE_TEST_SUITE_P(
    Page, PageKeyTest,
    ::testing::Values(
        // The caret leaves the page with its top line, so it moves down into it.
        PageCase{"CtrlDownScrollsOneLine", 0, 0, K(Qt::Key_Down, kCtrl), Fixed(1), Fixed(1)},
        PageCase{"CtrlDownKeepsAVisibleCaret", 10, 15, K(Qt::Key_Down, kCtrl), Fixed(11), Fixed(15)},
        PageCase{"CtrlUpScrollsOneLine", 10, 15, K(Qt::Key_Up, kCtrl), Fixed(9), Fixed(15)},
        PageCase{"CtrlPageUpGoesToTheTopLine", 10, 15, K(Qt::Key_PageUp, kCtrl), Fixed(10), Fixed(10)},
        PageCase{"CtrlPageDownGoesToTheBottomLine", 10, 12, K(Qt::Key_PageDown, kCtrl), Fixed(10),
                 [](int page) { return 10 + page - 1; }},
        PageCase{"CtrlShiftPageDownSelectsToTheBottomLine", 10, 12, K(Qt::Key_PageDown, kCtrl | kShift), Fixed(10),
                 [](int page) { return 10 + page - 1; }, true},
        PageCase{"CtrlShiftPageUpSelectsToTheTopLine", 10, 15, K(Qt::Key_PageUp, kCtrl | kShift), Fixed(10), Fixed(10),
                 true}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return info.param.name; });

// A chain in which each key starts from where the one before ended: a page down, back up, then
// down again with Shift.
TEST(PageKey, PageDownAndUpMoveByAPage) {
  EditorWindow window(QSize(500, 300));
  TextEditor* editor = window.editor();
  std::string text;
  for (int i = 1; i <= 300; ++i) text += "Zeile " + std::to_string(i) + "\n";
  editor->SetText(text);
  const int page = static_cast<int>(editor->SendScintilla(S::SCI_LINESONSCREEN));
  Press(editor, K(Qt::Key_PageDown));
  // One line of the old page may stay in view.
  const int down = editor->CaretLine() - 1;
  EXPECT_GE(down, page - 1);
  EXPECT_LE(down, page);
  // The view must move along with the caret. This is what sets PageDown apart from Ctrl+PageDown,
  // which leaves the view where it is.
  EXPECT_GE(editor->SendScintilla(S::SCI_GETFIRSTVISIBLELINE), page - 1);
  // Has to bring back both the first line and the unscrolled view, since the Shift step is
  // measured from there.
  Press(editor, K(Qt::Key_PageUp));
  EXPECT_EQ(editor->CaretLine(), 1);
  EXPECT_EQ(editor->SendScintilla(S::SCI_GETFIRSTVISIBLELINE), 0);
  Press(editor, K(Qt::Key_PageDown, kShift));
  // The same start must lead to the same line as the plain key did, so Shift only adds the
  // selection.
  EXPECT_EQ(editor->CaretLine() - 1, down);
  // Position 0 is where PageUp left the caret, so the selection reaches from the start of the
  // text.
  EXPECT_EQ(editor->SendScintilla(S::SCI_GETANCHOR), 0);
}

}  // namespace
}  // namespace kladdo::test

namespace kladdo::test {
namespace {

// An input method (or an on-screen keyboard) commits whole characters, also
// those beyond the first 65,536.
TEST(InputMethod, CommitsCharactersBeyondTheBmpWhole) {
  EditorWindow window;
  TextEditor* editor = window.Renew();
  SetMarked(*editor, "a|b");
  // The first commit is a single surrogate pair, the second a pair with an ordinary letter behind
  // it, so the letter must not be lost or taken for a part of the pair.
  for (const char* typed : {"𝄞", "😀x"}) {
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8(typed));
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and the text has already changed when the call returns.
    QApplication::sendEvent(editor, &commit);
  }
  // Each commit goes in at the caret and leaves it behind the new text, so the second follows the
  // first.
  EXPECT_EQ(WithCaret(*editor), "a𝄞😀x|b");
}

}  // namespace
}  // namespace kladdo::test

namespace kladdo::test {
namespace {

// A change the program makes while a word is being typed in overwrite mode
// (the calculator's sum put in by its access key) is its own undo step.
TEST(TypingRun, AChangeMadeMeanwhileIsItsOwnStep) {
  EditorWindow window;
  TextEditor* editor = window.Renew();
  SetMarked(*editor, "|abcdef");
  // H and A replace "a" and "b", giving "HA|cdef", and the run of typing is still open when the
  // program's change comes.
  PressAll(editor, {K(Qt::Key_Insert), T("H"), T("A")});
  // Goes in at the caret as an insertion although overwrite mode is on: "c" stays.
  editor->ReplaceSelectionBytes("!");
  EXPECT_EQ(WithCaret(*editor), "HA!|cdef");
  // Must take back the "!" alone. Had it joined the typed run, this one undo would bring back
  // "abcdef".
  Press(editor, K(Qt::Key_Z, kCtrl));
  EXPECT_EQ(editor->Text(), "HAcdef") << "the word typed stays";
  // The two typed letters are still one step, so a single further undo restores them both.
  Press(editor, K(Qt::Key_Z, kCtrl));
  EXPECT_EQ(editor->Text(), "abcdef");
}

// The editor goes (the window closes) in the middle of a word typed in
// overwrite mode, with the keyboard focus: its open step is closed while
// the editor can take it (the sanitizer build sees the other way).
TEST(TypingRun, AnEditorClosedInTheMiddleOfAWordGoesCleanly) {
  // Held by a pointer so that the window can be destroyed in the middle of the test, not at the
  // end of the scope.
  auto window = std::make_unique<EditorWindow>();
  TextEditor* editor = window->Renew();
  SetMarked(*editor, "|abc");
  // With the focus on it, the editor's end also involves a loss of focus.
  editor->setFocus();
  PressAll(editor, {K(Qt::Key_Insert), T("x")});
  // Makes sure the letter replaced "a", so that an overwrite run is really open when the window
  // goes.
  EXPECT_EQ(editor->Text(), "xbc");
  // The editor goes with its window, so the pointer to it must not be used from here on.
  window.reset();
  // Nothing is left to compare: the test passes by getting this far without a crash.
  SUCCEED();
}

}  // namespace
}  // namespace kladdo::test

