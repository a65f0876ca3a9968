// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Marks every occurrence of a text in the whole editor with an indicator,
// ignoring letter case, and keeps the marks right while the text is edited:
// an edit re-marks only the lines it touched. A large text is marked where
// it is shown at once and elsewhere in slices while the program waits for
// input, so that a search never holds up the window.
#include <QObject>
#include <string>
#include <string_view>

#include "platform/CaselessPattern.h"

class QsciScintillaBase;
class QTimer;

namespace kladdo {

class EditWatcher;

class HighlightAll : public QObject {
  Q_OBJECT
 public:
  // colour is Scintilla's BGR value; wholeWords as in CaselessPattern.
  HighlightAll(QsciScintillaBase& editor, EditWatcher& watcher, int indicator, unsigned colour, bool wholeWords);

  // The empty text removes all marks.
  void Mark(std::string_view text);
  const std::string& text() const { return text_; }
  bool active() const { return !pattern_.empty(); }
  // True while lines away from the view still wait for their marks.
  bool pending() const { return nextLine_ >= 0; }

 private:
  void OnLinesEdited(int firstLine, int lastLine);
  // Clears [start, end) and marks the occurrences in it.
  void MarkRange(long start, long end);
  void MarkLines(int first, int last);
  // Small ranges at once; large ones where visible now, the rest in slices.
  void MarkLinesSoon(int first, int last);
  void MarkNextSlice();
  int LineCount() const;

  QsciScintillaBase& editor_;
  EditWatcher& watcher_;
  int indicator_;
  bool wholeWords_;
  std::string text_;
  CaselessPattern pattern_;
  QTimer* slices_;
  int nextLine_ = -1;  // first line still to mark, -1 when none
  int lastLine_ = -1;
  int lineCount_ = 0;
};

}  // namespace kladdo
