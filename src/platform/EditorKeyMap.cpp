// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EditorKeyMap.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <QKeyEvent>
#include <array>

#include "platform/Bookmarks.h"
#include "platform/EditorCommands.h"
#include "platform/EditorMarkers.h"

namespace kladdo {

using editor::Sci;
using S = QsciScintillaBase;
using Movement = EditorCommands::Movement;

namespace {

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
// Together these form the mask that Find applies to an event. Any other modifier bit, such as the
// keypad flag, is dropped, so keypad keys match the same bindings. Meta stays in the mask although
// the table has no entry with it: Meta+C then matches nothing rather than passing for a plain key.
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kUsedModifiers = kShift | kCtrl | kAlt | Qt::MetaModifier;

// Linux (X11 and Wayland) reports the keys of the digit row as key codes 10
// ("1") to 19 ("0") whatever the layout.
int DigitOfKeyCode(quint32 code) {
  // Codes outside the digit row give -1, which Find tells apart from the valid digit 0.
  if (code < 10 || code > 19) return -1;
  // Code 10 gives 1 and code 18 gives 9; the remainder turns code 19, which would be 10, into 0.
  return static_cast<int>((code - 9) % 10);
}

// Shift+Alt with a digit folds to a level; the keys 3, 4 and 5 fold to level 1.
constexpr std::array<int, 10> kFoldLevelOfDigit = {0, 1, 2, 1, 1, 1, 6, 7, 8, 9};

// The key code 43 of the fold table is the Execute key.
constexpr Qt::Key kUnfoldKey = Qt::Key_Execute;

}  // namespace

// The actions keep references to the editor, the commands and the bookmarks, so all three must
// live as long as anything can still run a binding.
EditorKeyMap::EditorKeyMap(QsciScintilla& editor, EditorCommands& commands, Bookmarks& bookmarks) {
  // Nothing of QScintilla's own key map may be left over.
  for (QsciCommand* command : editor.standardCommands()->commands()) {
    command->setKey(0);
    command->setAlternateKey(0);
  }
  // The loop reaches only keys that QScintilla lists as commands; this message also empties the
  // map inside Scintilla.
  Sci(editor, S::SCI_CLEARALLCMDKEYS);

  // Makes an action that sends one message without arguments. The message number is copied into
  // the action, which runs long after this constructor has returned.
  auto sci = [&editor](unsigned message) { return [&editor, message] { Sci(editor, message); }; };

  // Movements: the key alone moves, with Shift it extends the selection.
  struct MoveKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Movement move;
  };
  const std::array<MoveKey, 14> moves{{
      {Qt::Key_Up, kNone, {S::SCI_LINEUP, S::SCI_LINEUPEXTEND, S::SCI_LINEUPRECTEXTEND}},
      {Qt::Key_Down, kNone, {S::SCI_LINEDOWN, S::SCI_LINEDOWNEXTEND, S::SCI_LINEDOWNRECTEXTEND}},
      {Qt::Key_Left, kNone, {S::SCI_CHARLEFT, S::SCI_CHARLEFTEXTEND, S::SCI_CHARLEFTRECTEXTEND}},
      {Qt::Key_Right, kNone, {S::SCI_CHARRIGHT, S::SCI_CHARRIGHTEXTEND, S::SCI_CHARRIGHTRECTEXTEND}},
      {Qt::Key_Left, kCtrl, {S::SCI_WORDLEFT, S::SCI_WORDLEFTEXTEND, 0}},
      {Qt::Key_Right, kCtrl, {S::SCI_WORDRIGHT, S::SCI_WORDRIGHTEXTEND, 0}},
      {Qt::Key_PageUp, kNone, {EditorCommands::kPageUp, EditorCommands::kPageUpExtend, EditorCommands::kPageUpColumn}},
      {Qt::Key_PageDown,
       kNone,
       {EditorCommands::kPageDown, EditorCommands::kPageDownExtend, EditorCommands::kPageDownColumn}},
      {Qt::Key_PageUp, kCtrl, {EditorCommands::kPageTop, 0, 0}},
      {Qt::Key_PageDown, kCtrl, {EditorCommands::kPageBottom, 0, 0}},
      {Qt::Key_Home, kNone, {S::SCI_HOME, S::SCI_HOMEEXTEND, S::SCI_HOMERECTEXTEND}},
      {Qt::Key_End, kNone, {S::SCI_LINEEND, S::SCI_LINEENDEXTEND, S::SCI_LINEENDRECTEXTEND}},
      {Qt::Key_Home, kCtrl, {S::SCI_DOCUMENTSTART, S::SCI_DOCUMENTSTARTEXTEND, 0}},
      {Qt::Key_End, kCtrl, {S::SCI_DOCUMENTEND, S::SCI_DOCUMENTENDEXTEND, 0}},
  }};
  for (const MoveKey& m : moves) {
    // The array is local to the constructor, so each action takes its own copy of the movement.
    Add(m.key | m.modifiers, [&commands, move = m.move] { commands.Move(move); });
    // The whole movement is handed over, not one message, because the selection mode is known only
    // when the key is pressed.
    Add(m.key | (m.modifiers | kShift), [&commands, move = m.move] { commands.ExtendSelection(move); });
  }
  // Shift+Alt (with Ctrl for the page and text ends) extends a column selection.
  for (const MoveKey& m : moves) {
    // Leaves out Ctrl+Left and Ctrl+Right only. Plain Left still gets Shift+Alt+Left, and
    // Ctrl+Home gets Ctrl+Shift+Alt+Home.
    const bool column = m.modifiers == kNone || (m.key != Qt::Key_Left && m.key != Qt::Key_Right);
    if (!column) continue;
    Add(m.key | (m.modifiers | kShift | kAlt), [&commands, move = m.move] { commands.ExtendColumnSelection(move); });
  }

  Add(Qt::Key_Up | kCtrl, sci(S::SCI_LINESCROLLUP));
  Add(Qt::Key_Down | kCtrl, sci(S::SCI_LINESCROLLDOWN));
  Add(Qt::Key_Insert | kNone, sci(S::SCI_EDITTOGGLEOVERTYPE));
  Add(Qt::Key_C | kCtrl, sci(S::SCI_COPY));
  Add(Qt::Key_Insert | kCtrl, sci(S::SCI_COPY));
  Add(Qt::Key_V | kCtrl, sci(S::SCI_PASTE));
  Add(Qt::Key_Insert | kShift, sci(S::SCI_PASTE));
  Add(Qt::Key_X | kCtrl, sci(S::SCI_CUT));
  Add(Qt::Key_Delete | kShift, sci(S::SCI_CUT));
  Add(Qt::Key_Delete | kNone, sci(S::SCI_CLEAR));
  Add(Qt::Key_Backspace | kNone, sci(S::SCI_DELETEBACK));
  // Look-ups need the exact modifiers, so Backspace with Shift held would do nothing without an
  // entry of its own.
  Add(Qt::Key_Backspace | kShift, sci(S::SCI_DELETEBACK));
  Add(Qt::Key_Backspace | kCtrl, sci(S::SCI_DELWORDLEFT));
  Add(Qt::Key_T | kCtrl, sci(S::SCI_DELWORDRIGHTEND));
  Add(Qt::Key_Y | kCtrl, [&commands] { commands.DeleteLine(); });
  Add(Qt::Key_Y | (kCtrl | kShift), sci(S::SCI_DELLINERIGHT));
  Add(Qt::Key_Z | kCtrl, sci(S::SCI_UNDO));
  Add(Qt::Key_Backspace | kAlt, sci(S::SCI_UNDO));
  Add(Qt::Key_Z | (kCtrl | kShift), sci(S::SCI_REDO));
  Add(Qt::Key_Backspace | (kShift | kAlt), sci(S::SCI_REDO));
  Add(Qt::Key_Return | kNone, sci(S::SCI_NEWLINE));
  Add(Qt::Key_M | kCtrl, sci(S::SCI_NEWLINE));
  Add(Qt::Key_N | kCtrl, [&commands] { commands.BreakLineAfterCaret(); });
  Add(Qt::Key_A | kCtrl, sci(S::SCI_SELECTALL));
  Add(Qt::Key_I | (kCtrl | kShift), [&commands] { commands.IndentLines(1); });
  Add(Qt::Key_U | (kCtrl | kShift), [&commands] { commands.IndentLines(-1); });
  Add(Qt::Key_Tab | kNone, sci(S::SCI_TAB));
  // Find turns Qt's separate key for Shift+Tab back into Tab with Shift, which is the form stored
  // here.
  Add(Qt::Key_Tab | kShift, sci(S::SCI_BACKTAB));
  // Three bindings for each digit. For 4, Ctrl goes to bookmark 4, Ctrl+Shift toggles it, and
  // Shift+Alt folds to level 1 by the table above. The number and the level are copied, since the
  // loop variable is gone when a key is pressed.
  for (int n = 0; n < 10; ++n) {
    const auto digit = static_cast<Qt::Key>(Qt::Key_0 + n);
    Add(digit | kCtrl, [&bookmarks, n] { bookmarks.GoTo(n); });
    Add(digit | (kCtrl | kShift), [&bookmarks, n] { bookmarks.Toggle(n); });
    Add(digit | (kShift | kAlt),
        [&commands, level = kFoldLevelOfDigit[static_cast<std::size_t>(n)]] { commands.FoldToLevel(level); });
  }
  Add(Qt::Key_Insert | (kShift | kAlt), [&commands] { commands.FoldCurrentBlock(true); });
  Add(kUnfoldKey | (kShift | kAlt), [&commands] { commands.FoldCurrentBlock(false); });
  Add(Qt::Key_M | kAlt, [&commands] { commands.ToggleWordHighlight(); });
  using Mode = EditorCommands::SelectionMode;
  // The mode set by these three keys decides what the Shift movements bound through
  // ExtendSelection do; the Shift+Alt ones select columns in any mode.
  Add(Qt::Key_N | (kCtrl | kShift), [&commands] { commands.SetSelectionMode(Mode::Normal); });
  Add(Qt::Key_C | (kCtrl | kShift), [&commands] { commands.SetSelectionMode(Mode::Column); });
  Add(Qt::Key_L | (kCtrl | kShift), [&commands] { commands.SetSelectionMode(Mode::Line); });
  Add(Qt::Key_B | (kCtrl | kShift), [&commands] { commands.GoToMatchingBracket(); });
}

void EditorKeyMap::Add(QKeyCombination keys, std::function<void()> action) {
  // Must run before the push, while the size is still the position of the new entry. If a
  // combination is added twice, the later action wins, though both stay in the list.
  index_[keys.toCombined()] = bindings_.size();
  bindings_.push_back({keys, std::move(action)});
}

// Key and modifiers are packed into one integer in the same way as in Add, so both must match
// exactly.
const EditorKeyMap::Binding* EditorKeyMap::Lookup(int key, Qt::KeyboardModifiers modifiers) const {
  const auto it = index_.find(QKeyCombination(modifiers, static_cast<Qt::Key>(key)).toCombined());
  // The index holds positions rather than pointers because the vector may move its entries while
  // it grows. The pointer returned here stays good since Add runs only during construction.
  return it == index_.end() ? nullptr : &bindings_[it->second];
}

const EditorKeyMap::Binding* EditorKeyMap::Find(const QKeyEvent& event) const {
  Qt::KeyboardModifiers modifiers = event.modifiers() & kUsedModifiers;
  int key = event.key();
  // Qt reports Shift+Tab as Backtab, which the table does not contain.
  if (key == Qt::Key_Backtab) {
    key = Qt::Key_Tab;
    modifiers |= kShift;
  }
  // The keypad's Enter shares the binding of Return.
  if (key == Qt::Key_Enter) key = Qt::Key_Return;
  if (const Binding* binding = Lookup(key, modifiers)) return binding;
  // The key as Qt names it has had its chance first. Each digit binding holds Ctrl or Alt, so a
  // digit-row key that merely types a character skips this second try.
  if (modifiers & (kCtrl | kAlt)) {
    // With Ctrl+Shift and code 16 the digit is 7, and the look-up is repeated for Ctrl+Shift+7. It
    // can still fail: Ctrl+Alt+7 has no entry and gives nullptr.
    if (const int digit = DigitOfKeyCode(event.nativeScanCode()); digit >= 0)
      return Lookup(Qt::Key_0 + digit, modifiers);
  }
  return nullptr;
}

}  // namespace kladdo
