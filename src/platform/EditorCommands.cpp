// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EditorCommands.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/EditorMarkers.h"
#include "platform/HighlightAll.h"

namespace kladdo {

using editor::Sci;
using S = QsciScintillaBase;

namespace {

// Scintilla's first message argument is unsigned, while positions and lines are kept as long here.
unsigned long U(long value) { return static_cast<unsigned long>(value); }

// The test for 0 is needed because strchr also finds the terminating null, and Scintilla gives 0
// for the character at the end of the text. Bytes of a multi-byte UTF-8 character are never
// brackets.
bool IsBracket(long c) { return c > 0 && std::strchr("()[]{}", static_cast<int>(c)) != nullptr; }

}  // namespace

// Keeps references only, so the editor and the word marks must outlive this object.
EditorCommands::EditorCommands(QsciScintillaBase& editor, HighlightAll& wordMarks)
    : editor_(editor), wordMarks_(wordMarks) {}

// The page moves are handled here and any other value is sent to Scintilla as a message, so the
// kPage values must differ from every message used as a move.
void EditorCommands::Run(unsigned move) {
  switch (move) {
    case kPageTop:
    case kPageBottom:
      MoveToPageLine(move == kPageBottom);
      break;
    case kPageUp:
      MoveByPage(-1, S::SCI_LINEUP);
      break;
    case kPageUpExtend:
      MoveByPage(-1, S::SCI_LINEUPEXTEND);
      break;
    case kPageUpColumn:
      MoveByPage(-1, S::SCI_LINEUPRECTEXTEND);
      break;
    case kPageDown:
      MoveByPage(1, S::SCI_LINEDOWN);
      break;
    case kPageDownExtend:
      MoveByPage(1, S::SCI_LINEDOWNEXTEND);
      break;
    case kPageDownColumn:
      MoveByPage(1, S::SCI_LINEDOWNRECTEXTEND);
      break;
    default:
      Sci(editor_, move);
  }
}

void EditorCommands::MoveByPage(int direction, unsigned lineMove) {
  // The page scrolls by its height less one line, and the caret moves as far
  // line by line, so that Scintilla keeps its column; at the first or last
  // line it stops (Scintilla would go on to the text's start or end).
  const long onScreen = Sci(editor_, S::SCI_LINESONSCREEN);
  const long step = std::max(1L, onScreen - 1);
  // Read before the caret moves, because the line moves may scroll the view themselves.
  const long top = Sci(editor_, S::SCI_GETFIRSTVISIBLELINE);
  const long lastLine = Sci(editor_, S::SCI_GETLINECOUNT) - 1;
  const long caret = Sci(
      editor_, Sci(editor_, S::SCI_SELECTIONISRECTANGLE) ? S::SCI_GETRECTANGULARSELECTIONCARET : S::SCI_GETCURRENTPOS);
  const long caretLine = Sci(editor_, S::SCI_LINEFROMPOSITION, U(caret));
  const long moves = std::min(step, direction > 0 ? lastLine - caretLine : caretLine);
  for (long i = 0; i < moves; ++i) Sci(editor_, lineMove);
  // The top line at which the last line is just in view: 100 lines with 30 on screen give 70. From
  // top 60 a page down by 29 stops there. A view already scrolled further keeps its top as the
  // limit, so that paging down never scrolls back.
  const long lastTop = std::max(0L, lastLine + 1 - onScreen);
  Sci(editor_, S::SCI_SETFIRSTVISIBLELINE, U(std::clamp(top + direction * step, 0L, std::max(top, lastTop))));
  // A caret that was scrolled out of view before comes into it.
  Sci(editor_, S::SCI_SCROLLCARET);
}

// The caret may lie before the anchor; the selection then runs backwards.
void EditorCommands::SelectStream(long anchor, long caret) {
  // An empty selection first: that ends a column selection.
  Sci(editor_, S::SCI_SETEMPTYSELECTION, U(anchor));
  Sci(editor_, S::SCI_SETSELECTION, U(caret), anchor);
}

void EditorCommands::MoveToPageLine(bool bottom) {
  const long caret = Sci(editor_, S::SCI_GETCURRENTPOS);
  const long column = Sci(editor_, S::SCI_GETCOLUMN, U(caret));
  long visible = Sci(editor_, S::SCI_GETFIRSTVISIBLELINE);
  // The first visible line is one of those on screen: 10 with 30 on screen gives 39.
  if (bottom) visible += std::max(1L, Sci(editor_, S::SCI_LINESONSCREEN)) - 1;
  const long lastLine = Sci(editor_, S::SCI_GETLINECOUNT) - 1;
  // Visible lines differ from document lines where text is folded or wrapped, so the number is
  // converted before it is held to the last line.
  const long line = std::min(lastLine, Sci(editor_, S::SCI_DOCLINEFROMVISIBLE, U(visible)));
  // On a shorter line SCI_FINDCOLUMN gives the line's end.
  Sci(editor_, S::SCI_SETEMPTYSELECTION, U(Sci(editor_, S::SCI_FINDCOLUMN, U(line), column)));
  // Up and Down go on from this column.
  Sci(editor_, S::SCI_CHOOSECARETX);
}

void EditorCommands::Move(const Movement& move) {
  // Left and Right go from the caret, also out of a selection.
  if ((move.plain == S::SCI_CHARLEFT || move.plain == S::SCI_CHARRIGHT) && !Sci(editor_, S::SCI_GETSELECTIONEMPTY)) {
    const bool rectangle = Sci(editor_, S::SCI_SELECTIONISRECTANGLE);
    const long caret = Sci(editor_, rectangle ? S::SCI_GETRECTANGULARSELECTIONCARET : S::SCI_GETCURRENTPOS);
    // With text selected Scintilla would go to the selection's edge. From 5 to 9 with the caret at
    // 9, Left now goes to 8 and not to 5.
    Sci(editor_, S::SCI_SETEMPTYSELECTION, U(caret));
  }
  Run(move.plain);
}

// A move without an extending message of its own (0) is made as a plain move, and the selection is
// rebuilt around it. Line mode always works that way.
void EditorCommands::ExtendSelection(const Movement& move) {
  switch (mode_) {
    case SelectionMode::Normal:
      if (move.extend)
        Run(move.extend);
      else
        ExtendStream(move.plain);
      break;
    case SelectionMode::Column:
      ExtendColumnSelection(move);
      break;
    case SelectionMode::Line:
      ExtendLines(move.plain);
      break;
  }
}

void EditorCommands::ExtendStream(unsigned move) {
  const bool rectangle = Sci(editor_, S::SCI_SELECTIONISRECTANGLE);
  // Both ends are read first, since collapsing the selection loses the anchor. It stays valid as a
  // position only because a move changes no text.
  const long anchor = Sci(editor_, rectangle ? S::SCI_GETRECTANGULARSELECTIONANCHOR : S::SCI_GETANCHOR);
  const long caret = Sci(editor_, rectangle ? S::SCI_GETRECTANGULARSELECTIONCARET : S::SCI_GETCURRENTPOS);
  Sci(editor_, S::SCI_SETEMPTYSELECTION, U(caret));
  Run(move);
  SelectStream(anchor, Sci(editor_, S::SCI_GETCURRENTPOS));
}

void EditorCommands::ExtendColumnSelection(const Movement& move) {
  if (move.columnExtend) {
    Run(move.columnExtend);
    return;
  }
  // The virtual space is the number of columns past the line's end, where a column selection may
  // have its corners. It is carried along with each position, or a corner would jump back to the
  // end of its line.
  long anchor, anchorSpace, caret, caretSpace;
  if (Sci(editor_, S::SCI_SELECTIONISRECTANGLE)) {
    anchor = Sci(editor_, S::SCI_GETRECTANGULARSELECTIONANCHOR);
    anchorSpace = Sci(editor_, S::SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE);
    caret = Sci(editor_, S::SCI_GETRECTANGULARSELECTIONCARET);
    caretSpace = Sci(editor_, S::SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE);
  } else {
    const long main = Sci(editor_, S::SCI_GETMAINSELECTION);
    anchor = Sci(editor_, S::SCI_GETSELECTIONNANCHOR, U(main));
    anchorSpace = Sci(editor_, S::SCI_GETSELECTIONNANCHORVIRTUALSPACE, U(main));
    caret = Sci(editor_, S::SCI_GETSELECTIONNCARET, U(main));
    caretSpace = Sci(editor_, S::SCI_GETSELECTIONNCARETVIRTUALSPACE, U(main));
  }
  Sci(editor_, S::SCI_SETEMPTYSELECTION, U(caret));
  // Collapsing puts the caret at the line's end. Caret and anchor both get the old virtual space,
  // so the selection stays empty and the move starts from the column the caret was seen in.
  Sci(editor_, S::SCI_SETSELECTIONNCARETVIRTUALSPACE, 0, caretSpace);
  Sci(editor_, S::SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0, caretSpace);
  Run(move.plain);
  const long moved = Sci(editor_, S::SCI_GETCURRENTPOS);
  const long movedSpace = Sci(editor_, S::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0);
  // Setting a position clears its virtual space, so each space has to follow its position. The
  // first message also turns the selection into a rectangle.
  Sci(editor_, S::SCI_SETRECTANGULARSELECTIONANCHOR, U(anchor));
  Sci(editor_, S::SCI_SETRECTANGULARSELECTIONANCHORVIRTUALSPACE, U(anchorSpace));
  Sci(editor_, S::SCI_SETRECTANGULARSELECTIONCARET, U(moved));
  Sci(editor_, S::SCI_SETRECTANGULARSELECTIONCARETVIRTUALSPACE, U(movedSpace));
}

long EditorCommands::LineEndWithBreak(long line) const {
  if (line + 1 < Sci(editor_, S::SCI_GETLINECOUNT)) return Sci(editor_, S::SCI_POSITIONFROMLINE, U(line + 1));
  return Sci(editor_, S::SCI_GETLENGTH);
}

void EditorCommands::SelectLines(long anchorLine, long caret) {
  const long caretLine = Sci(editor_, S::SCI_LINEFROMPOSITION, U(caret));
  long from, to;
  if (caretLine >= anchorLine) {
    from = Sci(editor_, S::SCI_POSITIONFROMLINE, U(anchorLine));
    to = LineEndWithBreak(caretLine);
  } else {
    from = LineEndWithBreak(anchorLine);
    to = Sci(editor_, S::SCI_POSITIONFROMLINE, U(caretLine));
  }
  SelectStream(from, to);
  lineSelection_ = true;
  lineAnchorLine_ = anchorLine;
  // The caret's own place, which differs from the selection's edge. The two edges stored below let
  // ExtendLines see whether this selection is still the current one.
  lineCaret_ = caret;
  lineSelectionAnchor_ = from;
  lineSelectionCaret_ = to;
}

void EditorCommands::ExtendLines(unsigned move) {
  const long anchor = Sci(editor_, S::SCI_GETANCHOR);
  const long caret = Sci(editor_, S::SCI_GETCURRENTPOS);
  // Going on from the line selection made last, the caret moves from its own
  // place; any other selection starts anew.
  const bool goingOn = lineSelection_ && anchor == lineSelectionAnchor_ && caret == lineSelectionCaret_ &&
                       !Sci(editor_, S::SCI_SELECTIONISRECTANGLE);
  // The anchor's position cannot tell the line after a selection upwards, as it then lies at the
  // start of the line below.
  const long anchorLine = goingOn ? lineAnchorLine_ : Sci(editor_, S::SCI_LINEFROMPOSITION, U(anchor));
  const long size = Sci(editor_, S::SCI_GETLENGTH);
  Sci(editor_, S::SCI_SETEMPTYSELECTION, U(goingOn ? std::min(lineCaret_, size) : caret));
  Run(move);
  SelectLines(anchorLine, Sci(editor_, S::SCI_GETCURRENTPOS));
}

void EditorCommands::SetSelectionMode(SelectionMode mode) {
  const bool rectangle = Sci(editor_, S::SCI_SELECTIONISRECTANGLE);
  const long anchor = Sci(editor_, rectangle ? S::SCI_GETRECTANGULARSELECTIONANCHOR : S::SCI_GETANCHOR);
  const long caret = Sci(editor_, rectangle ? S::SCI_GETRECTANGULARSELECTIONCARET : S::SCI_GETCURRENTPOS);
  const bool empty = Sci(editor_, S::SCI_GETSELECTIONEMPTY);
  mode_ = mode;
  // The next extension by lines starts anew, unless SelectLines below stores a selection again.
  lineSelection_ = false;
  if (empty) return;
  // The selection there is takes the new mode.
  switch (mode) {
    case SelectionMode::Normal:
      if (rectangle) SelectStream(anchor, caret);
      break;
    case SelectionMode::Column:
      if (!rectangle) {
        // `caret` was read above, because this message already reshapes the selection.
        Sci(editor_, S::SCI_SETRECTANGULARSELECTIONANCHOR, U(anchor));
        Sci(editor_, S::SCI_SETRECTANGULARSELECTIONCARET, U(caret));
      }
      break;
    case SelectionMode::Line:
      SelectLines(Sci(editor_, S::SCI_LINEFROMPOSITION, U(anchor)), caret);
      break;
  }
}

// Turns "ab|cd" into "ab|\ncd": the caret stays at the end of the upper line. Selected text is
// replaced by the break, and one undo takes back both.
void EditorCommands::BreakLineAfterCaret() {
  Sci(editor_, S::SCI_BEGINUNDOACTION);
  if (!Sci(editor_, S::SCI_GETSELECTIONEMPTY)) Sci(editor_, S::SCI_REPLACESEL, 0, reinterpret_cast<long>(""));
  const long caret = Sci(editor_, S::SCI_GETCURRENTPOS);
  Sci(editor_, S::SCI_INSERTTEXT, U(caret), reinterpret_cast<long>("\n"));
  Sci(editor_, S::SCI_SETEMPTYSELECTION, U(caret));
  Sci(editor_, S::SCI_ENDUNDOACTION);
}

void EditorCommands::DeleteLine() {
  const long line = Sci(editor_, S::SCI_LINEFROMPOSITION, U(Sci(editor_, S::SCI_GETCURRENTPOS)));
  const long lines = Sci(editor_, S::SCI_GETLINECOUNT);
  // SCI_LINEDELETE takes a line with its own break. The last line has none, and an empty line
  // would stay behind, so there the break before it goes instead: in "ab\ncd" the bytes 2 to 5 are
  // deleted and "ab" is left. A single line has no break before it either.
  if (line == 0 || line + 1 < lines) {
    Sci(editor_, S::SCI_LINEDELETE);
    return;
  }
  const long start = Sci(editor_, S::SCI_GETLINEENDPOSITION, U(line - 1));
  Sci(editor_, S::SCI_DELETERANGE, U(start), Sci(editor_, S::SCI_GETLENGTH) - start);
  Sci(editor_, S::SCI_GOTOPOS, U(Sci(editor_, S::SCI_POSITIONFROMLINE, U(line - 1))));
}

// A positive direction indents, any other takes indentation away. The edits shift the positions,
// so both selection edges are kept as line and byte offset and are put back with each line's
// change.
void EditorCommands::IndentLines(int direction) {
  const long anchor = Sci(editor_, S::SCI_GETANCHOR);
  const long caret = Sci(editor_, S::SCI_GETCURRENTPOS);
  const bool empty = anchor == caret;
  const long start = std::min(anchor, caret);
  const long end = std::max(anchor, caret);
  const long first = Sci(editor_, S::SCI_LINEFROMPOSITION, U(start));
  long last = Sci(editor_, S::SCI_LINEFROMPOSITION, U(end));
  // A selection that ends at the start of a line does not take that line.
  if (!empty && last > first && Sci(editor_, S::SCI_POSITIONFROMLINE, U(last)) == end) --last;

  struct Place {
    long line, column;
  };
  auto place = [&](long pos) {
    const long line = Sci(editor_, S::SCI_LINEFROMPOSITION, U(pos));
    return Place{line, pos - Sci(editor_, S::SCI_POSITIONFROMLINE, U(line))};
  };
  const Place anchorAt = place(anchor), caretAt = place(caret);

  std::vector<long> delta(static_cast<std::size_t>(last - first + 1), 0);
  const std::string blanks(kIndentWidth, ' ');
  Sci(editor_, S::SCI_BEGINUNDOACTION);
  // From the last line up, so that no edit shifts a line still to come.
  for (long line = last; line >= first; --line) {
    const long lineStart = Sci(editor_, S::SCI_POSITIONFROMLINE, U(line));
    long& change = delta[static_cast<std::size_t>(line - first)];
    if (direction > 0) {
      Sci(editor_, S::SCI_INSERTTEXT, U(lineStart), reinterpret_cast<long>(blanks.c_str()));
      change = kIndentWidth;
    } else {
      const long lineEnd = Sci(editor_, S::SCI_GETLINEENDPOSITION, U(line));
      long remove = 0;
      // One tab counts as a whole step. Otherwise up to kIndentWidth blanks go, fewer if the line
      // has fewer, and a tab behind blanks stays. `change` records what was really removed.
      if (lineEnd > lineStart && Sci(editor_, S::SCI_GETCHARAT, U(lineStart)) == '\t') {
        remove = 1;
      } else {
        while (remove < kIndentWidth && lineStart + remove < lineEnd &&
               Sci(editor_, S::SCI_GETCHARAT, U(lineStart + remove)) == ' ')
          ++remove;
      }
      if (remove > 0) Sci(editor_, S::SCI_DELETERANGE, U(lineStart), remove);
      change = -remove;
    }
  }
  Sci(editor_, S::SCI_ENDUNDOACTION);

  // The selection keeps its text; a selection edge at a line's start stays
  // there, so that whole selected lines stay selected.
  auto moved = [&](const Place& at) {
    long column = at.column;
    if (at.line >= first && at.line <= last && (column > 0 || empty))
      column = std::max(0L, column + delta[static_cast<std::size_t>(at.line - first)]);
    return Sci(editor_, S::SCI_POSITIONFROMLINE, U(at.line)) + column;
  };
  Sci(editor_, S::SCI_SETSELECTION, U(moved(caretAt)), moved(anchorAt));
}

void EditorCommands::GoToMatchingBracket() {
  const long caret = Sci(editor_, S::SCI_GETCURRENTPOS);
  long at = -1;
  // The bracket behind the caret comes first, then the one before it. In "(ab)" the caret goes
  // from 0 to 3, and from 4 to 1.
  if (IsBracket(Sci(editor_, S::SCI_GETCHARAT, U(caret))))
    at = caret;
  else if (caret > 0 && IsBracket(Sci(editor_, S::SCI_GETCHARAT, U(caret - 1))))
    at = caret - 1;
  if (at < 0) return;
  const long match = Sci(editor_, S::SCI_BRACEMATCH, U(at), 0);
  // The bracket has no partner, and the caret stays.
  if (match < 0) return;
  // From before a bracket to before its partner; from behind one to behind it.
  Sci(editor_, S::SCI_GOTOPOS, U(at == caret ? match : match + 1));
}

void EditorCommands::ToggleWordHighlight() {
  if (wordMarks_.active()) {
    wordMarks_.Mark({});
    return;
  }
  const long caret = Sci(editor_, S::SCI_GETCURRENTPOS);
  // With 1 only word characters count, so away from a word both searches stay at the caret and the
  // range is empty.
  const long start = Sci(editor_, S::SCI_WORDSTARTPOSITION, U(caret), 1);
  const long end = Sci(editor_, S::SCI_WORDENDPOSITION, U(caret), 1);
  if (end <= start) return;
  const auto* word = reinterpret_cast<const char*>(Sci(editor_, S::SCI_GETRANGEPOINTER, U(start), end - start));
  // Copied at once: the pointer leads into Scintilla's own buffer, has no terminating null after
  // the word and holds only until the next call.
  wordMarks_.Mark(std::string(word, static_cast<std::size_t>(end - start)));
}

// Everything is opened first, so the result does not depend on what was folded before. A level of
// 0 or less leaves it at that.
void EditorCommands::FoldToLevel(int level) {
  Sci(editor_, S::SCI_FOLDALL, S::SC_FOLDACTION_EXPAND);
  if (level <= 0) return;
  const long lines = Sci(editor_, S::SCI_GETLINECOUNT);
  for (long line = 0; line < lines; ++line) {
    const long value = Sci(editor_, S::SCI_GETFOLDLEVEL, U(line));
    if (!(value & S::SC_FOLDLEVELHEADERFLAG)) continue;
    // Outermost headers have depth 0. Level 1 folds every header; level 2 leaves depth 0 open and
    // folds from depth 1 down, so that a block opened later shows its inner blocks still folded.
    const long depth = (value & S::SC_FOLDLEVELNUMBERMASK) - S::SC_FOLDLEVELBASE;
    if (depth >= level - 1) Sci(editor_, S::SCI_FOLDLINE, U(line), S::SC_FOLDACTION_CONTRACT);
  }
}

// On a header line its own block is meant, elsewhere the block around the line. Outside any block
// the parent is -1 and nothing happens.
void EditorCommands::FoldCurrentBlock(bool fold) {
  long line = Sci(editor_, S::SCI_LINEFROMPOSITION, U(Sci(editor_, S::SCI_GETCURRENTPOS)));
  if (!(Sci(editor_, S::SCI_GETFOLDLEVEL, U(line)) & S::SC_FOLDLEVELHEADERFLAG))
    line = Sci(editor_, S::SCI_GETFOLDPARENT, U(line));
  if (line < 0) return;
  Sci(editor_, S::SCI_FOLDLINE, U(line), fold ? S::SC_FOLDACTION_CONTRACT : S::SC_FOLDACTION_EXPAND);
}

}  // namespace kladdo
