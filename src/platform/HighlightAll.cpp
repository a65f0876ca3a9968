#include "platform/HighlightAll.h"

#include <Qsci/qsciscintillabase.h>

#include "platform/EditWatcher.h"
#include "platform/EditorMarkers.h"

namespace kladdo {

using editor::Sci;
using S = QsciScintillaBase;

HighlightAll::HighlightAll(QsciScintillaBase& editor, EditWatcher& watcher, int indicator, unsigned colour,
                           bool wholeWords)
    : QObject(&editor), editor_(editor), watcher_(watcher), indicator_(indicator), wholeWords_(wholeWords) {
  Sci(editor_, S::SCI_INDICSETSTYLE, static_cast<unsigned long>(indicator_), S::INDIC_STRAIGHTBOX);
  Sci(editor_, S::SCI_INDICSETFORE, static_cast<unsigned long>(indicator_), colour);
  Sci(editor_, S::SCI_INDICSETALPHA, static_cast<unsigned long>(indicator_), 160);
  Sci(editor_, S::SCI_INDICSETOUTLINEALPHA, static_cast<unsigned long>(indicator_), 255);
  Sci(editor_, S::SCI_INDICSETUNDER, static_cast<unsigned long>(indicator_), 1);
  connect(&watcher, &EditWatcher::linesEdited, this, &HighlightAll::OnLinesEdited);
}

void HighlightAll::Mark(std::string_view text) {
  // Marks of a pending edit would be computed for the old text.
  watcher_.Flush();
  text_ = std::string(text);
  pattern_ = CaselessPattern(text, wholeWords_);
  const long size = Sci(editor_, S::SCI_GETLENGTH);
  if (pattern_.empty()) {
    Sci(editor_, S::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator_));
    Sci(editor_, S::SCI_INDICATORCLEARRANGE, 0UL, size);
    return;
  }
  MarkRange(0, size);
}

void HighlightAll::OnLinesEdited(int firstLine, int lastLine) {
  if (pattern_.empty()) return;
  if (pattern_.lineBreaks() > 0) {
    // Occurrences across lines are rare (the search box takes one line):
    // mark the whole text again rather than track them.
    MarkRange(0, Sci(editor_, S::SCI_GETLENGTH));
    return;
  }
  const long start = Sci(editor_, S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine));
  const long end = Sci(editor_, S::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(lastLine));
  MarkRange(start, end);
}

void HighlightAll::MarkRange(long start, long end) {
  Sci(editor_, S::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator_));
  if (end <= start) return;
  Sci(editor_, S::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(start), end - start);
  // The range pointer moves Scintilla's gap only when it lies inside the range.
  const auto* data = reinterpret_cast<const char*>(
      Sci(editor_, S::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
  if (!data) return;
  const auto found = pattern_.FindAll(std::string_view(data, static_cast<std::size_t>(end - start)));
  for (const auto& [from, to] : found)
    Sci(editor_, S::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start + static_cast<long>(from)),
        static_cast<long>(to - from));
}

}  // namespace kladdo
