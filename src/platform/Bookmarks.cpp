// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Bookmarks.h"

#include <Qsci/qsciscintillabase.h>

#include "platform/EditorMarkers.h"

namespace kladdo {

using editor::Sci;
using S = QsciScintillaBase;

Bookmarks::Bookmarks(QsciScintillaBase& editor) : editor_(editor) {
  handle_.fill(-1);
  for (int n = 0; n < editor::kBookmarkCount; ++n) {
    const int marker = editor::kFirstBookmarkMarker + n;
    Sci(editor_, S::SCI_MARKERDEFINE, marker, S::SC_MARK_CHARACTER + '0' + n);
    Sci(editor_, S::SCI_MARKERSETFORE, marker, 0x000000);
    Sci(editor_, S::SCI_MARKERSETBACK, marker, 0x80FFFF);  // light yellow
    // Without a visible margin Scintilla would colour the whole line.
    Sci(editor_, S::SCI_MARKERSETALPHA, marker, S::SC_ALPHA_TRANSPARENT);
  }
}

int Bookmarks::Line(int n) const {
  if (n < 0 || n >= editor::kBookmarkCount || handle_[n] < 0) return -1;
  return static_cast<int>(Sci(editor_, S::SCI_MARKERLINEFROMHANDLE, static_cast<unsigned long>(handle_[n])));
}

void Bookmarks::Toggle(int n) {
  if (n < 0 || n >= editor::kBookmarkCount) return;
  const long caret = Sci(editor_, S::SCI_GETCURRENTPOS);
  const int line = static_cast<int>(Sci(editor_, S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret)));
  const int old = Line(n);
  if (handle_[n] >= 0) Sci(editor_, S::SCI_MARKERDELETEHANDLE, static_cast<unsigned long>(handle_[n]));
  handle_[n] = -1;
  if (old == line) return;
  handle_[n] = static_cast<int>(
      Sci(editor_, S::SCI_MARKERADD, static_cast<unsigned long>(line), editor::kFirstBookmarkMarker + n));
  column_[n] = static_cast<int>(Sci(editor_, S::SCI_GETCOLUMN, static_cast<unsigned long>(caret)));
}

void Bookmarks::GoTo(int n) {
  const int line = Line(n);
  if (line < 0) return;
  const long pos = Sci(editor_, S::SCI_FINDCOLUMN, static_cast<unsigned long>(line), column_[n]);
  Sci(editor_, S::SCI_GOTOPOS, static_cast<unsigned long>(pos));
}

void Bookmarks::Clear() {
  for (int n = 0; n < editor::kBookmarkCount; ++n) {
    Sci(editor_, S::SCI_MARKERDELETEALL, static_cast<unsigned long>(editor::kFirstBookmarkMarker + n));
    handle_[n] = -1;
  }
}

}  // namespace kladdo
