// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ChangeBar.h"

#include <Qsci/qsciscintillabase.h>

#include "platform/EditWatcher.h"
#include "platform/EditorMarkers.h"

namespace kladdo {

using editor::Sci;
using S = QsciScintillaBase;

namespace {

// Lines that merge when text is deleted keep both lines' markers, so a line
// may hold one marker twice.
void RemoveMarker(const QsciScintillaBase& editor, long line, int marker) {
  // The mask has one bit per marker number and cannot show how many copies a line holds. Each
  // delete takes away one copy, so the mask is read again until the bit is clear.
  while (Sci(editor, S::SCI_MARKERGET, static_cast<unsigned long>(line)) & (1L << marker))
    Sci(editor, S::SCI_MARKERDELETE, static_cast<unsigned long>(line), marker);
}

}  // namespace

ChangeBar::ChangeBar(QsciScintillaBase& editor, EditWatcher& watcher) : QObject(&editor), editor_(editor) {
  for (const auto& [marker, colour] :
       {std::pair{editor::kChangedMarker, kChangedColour}, std::pair{editor::kSavedMarker, kSavedColour}}) {
    Sci(editor_, S::SCI_MARKERDEFINE, marker, S::SC_MARK_FULLRECT);
    Sci(editor_, S::SCI_MARKERSETBACK, marker, colour);
    Sci(editor_, S::SCI_MARKERSETFORE, marker, colour);
    // Without a visible margin Scintilla would colour the whole line.
    Sci(editor_, S::SCI_MARKERSETALPHA, marker, S::SC_ALPHA_TRANSPARENT);
  }
  connect(&watcher, &EditWatcher::linesEdited, this, &ChangeBar::OnLinesEdited);
}

void ChangeBar::OnLinesEdited(int firstLine, int lastLine) {
  // The pause counts when the report arrives, which can be later than the edit. A loaded text must
  // be flushed through the watcher before the pause ends, or its lines are marked.
  if (paused_) return;
  for (int line = firstLine; line <= lastLine; ++line) {
    const long marks = Sci(editor_, S::SCI_MARKERGET, static_cast<unsigned long>(line));
    if (marks & (1L << editor::kSavedMarker)) RemoveMarker(editor_, line, editor::kSavedMarker);
    // A marker added twice would be held twice; add it only once.
    if (!(marks & (1L << editor::kChangedMarker)))
      Sci(editor_, S::SCI_MARKERADD, static_cast<unsigned long>(line), editor::kChangedMarker);
  }
}

void ChangeBar::MarkSaved() {
  const long mask = 1L << editor::kChangedMarker;
  // SCI_MARKERNEXT gives the first line from the start line on that holds a marker of the mask,
  // and -1 after the last, which ends the loop.
  for (long line = Sci(editor_, S::SCI_MARKERNEXT, 0UL, mask); line >= 0;
       line = Sci(editor_, S::SCI_MARKERNEXT, static_cast<unsigned long>(line + 1), mask)) {
    RemoveMarker(editor_, line, editor::kChangedMarker);
    // A changed line merged with a saved one holds both markers, so the saved one may already be
    // there.
    if (!(Sci(editor_, S::SCI_MARKERGET, static_cast<unsigned long>(line)) & (1L << editor::kSavedMarker)))
      Sci(editor_, S::SCI_MARKERADD, static_cast<unsigned long>(line), editor::kSavedMarker);
  }
}

void ChangeBar::Reset() {
  // Deleting by number takes these two markers off every line and leaves other markers alone.
  Sci(editor_, S::SCI_MARKERDELETEALL, static_cast<unsigned long>(editor::kChangedMarker));
  Sci(editor_, S::SCI_MARKERDELETEALL, static_cast<unsigned long>(editor::kSavedMarker));
}

ChangeBar::LineState ChangeBar::State(int line) const {
  const long marks = Sci(editor_, S::SCI_MARKERGET, static_cast<unsigned long>(line));
  // Changed is tested first because a merged line can hold both markers, and unsaved text on it
  // outweighs the saved part.
  if (marks & (1L << editor::kChangedMarker)) return LineState::Changed;
  if (marks & (1L << editor::kSavedMarker)) return LineState::Saved;
  return LineState::Unchanged;
}

}  // namespace kladdo
