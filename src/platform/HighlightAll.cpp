// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/HighlightAll.h"

#include <Qsci/qsciscintillabase.h>

#include <QTimer>

#include <algorithm>

#include "platform/EditWatcher.h"
#include "platform/EditorMarkers.h"

namespace kladdo {

using editor::Sci;
using S = QsciScintillaBase;

namespace {
// Marked at once up to this size; a slice of the rest is about as large and
// takes a few milliseconds even when nearly every byte is a hit.
constexpr long kSliceBytes = 150'000;
}  // namespace

HighlightAll::HighlightAll(QsciScintillaBase& editor, EditWatcher& watcher, int indicator, unsigned colour,
                           bool wholeWords)
    : QObject(&editor),
      editor_(editor),
      watcher_(watcher),
      indicator_(indicator),
      wholeWords_(wholeWords),
      slices_(new QTimer(this)) {
  slices_->setInterval(0);
  connect(slices_, &QTimer::timeout, this, &HighlightAll::MarkNextSlice);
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
  slices_->stop();
  nextLine_ = lastLine_ = -1;
  const long size = Sci(editor_, S::SCI_GETLENGTH);
  Sci(editor_, S::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator_));
  Sci(editor_, S::SCI_INDICATORCLEARRANGE, 0UL, size);
  if (pattern_.empty()) return;
  MarkLinesSoon(0, LineCount() - 1);
}

int HighlightAll::LineCount() const { return static_cast<int>(Sci(editor_, S::SCI_GETLINECOUNT)); }

void HighlightAll::OnLinesEdited(int firstLine, int lastLine) {
  if (pattern_.empty()) return;
  if (pending()) {
    // Lines added or removed above the slices move the lines still to do.
    const int count = LineCount();
    if (firstLine < nextLine_) nextLine_ = std::max(firstLine, nextLine_ + count - lineCount_);
    lastLine_ = std::min(count - 1, lastLine_ + count - lineCount_);
    lineCount_ = count;
  }
  if (pattern_.lineBreaks() > 0) {
    // Occurrences across lines are rare (the search box takes one line):
    // mark the whole text again rather than track them.
    MarkLinesSoon(0, LineCount() - 1);
    return;
  }
  MarkLinesSoon(firstLine, lastLine);
}

void HighlightAll::MarkLines(int first, int last) {
  if (last < first) return;
  const long start = Sci(editor_, S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
  const long end = Sci(editor_, S::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last));
  MarkRange(start, end);
}

void HighlightAll::MarkLinesSoon(int first, int last) {
  const long start = Sci(editor_, S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
  const long end = Sci(editor_, S::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last));
  if (end - start <= kSliceBytes) {
    MarkRange(start, end);
    return;
  }
  // What the user sees first, with a screen's worth around it.
  const long top = Sci(editor_, S::SCI_DOCLINEFROMVISIBLE, Sci(editor_, S::SCI_GETFIRSTVISIBLELINE));
  const long rows = Sci(editor_, S::SCI_LINESONSCREEN) + 1;
  MarkLines(std::max<int>(first, static_cast<int>(top - rows)), std::min<int>(last, static_cast<int>(top + 2 * rows)));
  nextLine_ = pending() ? std::min(nextLine_, first) : first;
  lastLine_ = std::max(lastLine_, last);
  lineCount_ = LineCount();
  slices_->start();
}

void HighlightAll::MarkNextSlice() {
  if (!pending() || pattern_.empty() || nextLine_ > lastLine_) {
    slices_->stop();
    nextLine_ = lastLine_ = -1;
    return;
  }
  const long start = Sci(editor_, S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(nextLine_));
  const long stop = std::min(start + kSliceBytes, Sci(editor_, S::SCI_GETLENGTH));
  const int last = std::min(lastLine_, static_cast<int>(Sci(editor_, S::SCI_LINEFROMPOSITION,
                                                               static_cast<unsigned long>(stop))));
  MarkLines(nextLine_, last);
  nextLine_ = last + 1;
  if (nextLine_ > lastLine_) {
    slices_->stop();
    nextLine_ = lastLine_ = -1;
  }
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
