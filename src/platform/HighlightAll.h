#pragma once
// Marks every occurrence of a text in the whole editor with an indicator,
// ignoring letter case, and keeps the marks right while the text is edited:
// an edit re-marks only the lines it touched.
#include <QObject>
#include <string>
#include <string_view>

#include "platform/CaselessPattern.h"

class QsciScintillaBase;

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

 private:
  void OnLinesEdited(int firstLine, int lastLine);
  // Clears [start, end) and marks the occurrences in it.
  void MarkRange(long start, long end);

  QsciScintillaBase& editor_;
  EditWatcher& watcher_;
  int indicator_;
  bool wholeWords_;
  std::string text_;
  CaselessPattern pattern_;
};

}  // namespace kladdo
