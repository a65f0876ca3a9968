// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's commands that Scintilla has no single message for: moves to
// the top or bottom line of the page, selections in column and line mode,
// a line break after the caret, indenting the selected lines, the matching
// bracket, the word highlighting and folding.
class QsciScintillaBase;

namespace kladdo {

class HighlightAll;

class EditorCommands {
 public:
  enum class SelectionMode { Normal, Column, Line };

  // Moves of the caret that are not Scintilla messages. A page up or down
  // keeps the caret's column also at the text's ends, also in a column
  // selection; the page's top and bottom line keep the column as well.
  static constexpr unsigned kPageTop = 0x7F000001;
  static constexpr unsigned kPageBottom = 0x7F000002;
  static constexpr unsigned kPageUp = 0x7F000003;
  static constexpr unsigned kPageUpExtend = 0x7F000004;
  static constexpr unsigned kPageUpColumn = 0x7F000005;
  static constexpr unsigned kPageDown = 0x7F000006;
  static constexpr unsigned kPageDownExtend = 0x7F000007;
  static constexpr unsigned kPageDownColumn = 0x7F000008;

  // A caret movement: the plain move (a Scintilla message or one of the
  // above) and Scintilla's messages for it extending a stream or a column
  // selection, 0 where Scintilla has none.
  struct Movement {
    unsigned plain;
    unsigned extend;
    unsigned columnExtend;
  };

  static constexpr int kIndentWidth = 2;

  EditorCommands(QsciScintillaBase& editor, HighlightAll& wordMarks);

  void Move(const Movement& move);
  // Extends the selection in the current selection mode.
  void ExtendSelection(const Movement& move);
  // Extends a column selection whatever the mode.
  void ExtendColumnSelection(const Movement& move);

  void SetSelectionMode(SelectionMode mode);
  SelectionMode selectionMode() const { return mode_; }

  // Inserts a line break after the caret; the caret stays where it is.
  void BreakLineAfterCaret();
  // Deletes the caret's line with its line break; the last line takes the
  // break before it, so that the line goes away.
  void DeleteLine();
  // Indents (direction 1) or unindents (-1) every line the selection touches
  // (or the caret's line) by kIndentWidth blanks.
  void IndentLines(int direction);
  void GoToMatchingBracket();
  // Marks every occurrence of the word at the caret, or removes the marks.
  void ToggleWordHighlight();
  // Level 0 unfolds everything; level n folds every block nested n or deeper.
  void FoldToLevel(int level);
  void FoldCurrentBlock(bool fold);

 private:
  void Run(unsigned move);
  void MoveToPageLine(bool bottom);
  void MoveByPage(int direction, unsigned lineMove);
  void SelectStream(long anchor, long caret);
  void ExtendStream(unsigned move);
  void ExtendLines(unsigned move);
  void SelectLines(long anchorLine, long caret);
  long LineEndWithBreak(long line) const;

  QsciScintillaBase& editor_;
  HighlightAll& wordMarks_;
  SelectionMode mode_ = SelectionMode::Normal;
  // Line mode keeps the caret's own place while whole lines are selected.
  bool lineSelection_ = false;
  long lineAnchorLine_ = 0;
  long lineCaret_ = 0;
  long lineSelectionAnchor_ = 0;
  long lineSelectionCaret_ = 0;
};

}  // namespace kladdo
