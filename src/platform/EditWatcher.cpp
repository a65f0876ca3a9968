// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EditWatcher.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

#include "platform/EditorMarkers.h"

namespace kladdo {

using editor::Sci;
using S = QsciScintillaBase;

EditWatcher::EditWatcher(QsciScintillaBase& editor) : QObject(&editor), editor_(editor) {
  connect(&editor_, &QsciScintillaBase::SCN_MODIFIED, this, &EditWatcher::OnModified);
  Sci(editor_, S::SCI_SETMODEVENTMASK, S::SC_MOD_BEFOREINSERT | S::SC_MOD_BEFOREDELETE | S::SC_MOD_CHANGEFOLD);
}

void EditWatcher::ReportWholeText() {
  // A change still pending is reported first, so that it does not turn up later as an edit of the
  // new text.
  Flush();
  emit linesEdited(0, static_cast<int>(Sci(editor_, S::SCI_GETLINECOUNT)) - 1);
}

void EditWatcher::OnModified(int position, int type, const char*, int length, int, int, int, int, int, int) {
  if (!(type & (S::SC_MOD_BEFOREINSERT | S::SC_MOD_BEFOREDELETE))) return;
  // The document is now as the previous change left it.
  Flush();
  const bool insertion = type & S::SC_MOD_BEFOREINSERT;
  // Sent before pending_ is set: a listener that calls Flush here finds nothing to report, since
  // the change has not happened yet.
  emit changeAnnounced(insertion, position, length);
  pending_ = insertion ? Pending::Insert : Pending::Delete;
  position_ = position;
  length_ = length;
  if (!flushQueued_) {
    flushQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Cleared first, so that a change made by a listener during the flush queues a call of
          // its own.
          flushQueued_ = false;
          Flush();
        },
        Qt::QueuedConnection);
  }
}

void EditWatcher::Flush() {
  if (pending_ == Pending::None) return;
  const Pending kind = pending_;
  // Cleared before the signal, so a nested Flush does not report the same change twice.
  pending_ = Pending::None;
  const long size = Sci(editor_, S::SCI_GETLENGTH);
  const long start = std::clamp(position_, 0L, size);
  // Three bytes inserted at 10 touch the lines from position 10 to 13; a deletion leaves only the
  // point where the text closed up, thus one line. Clamping keeps both ends inside the text as it
  // is now.
  const long end = kind == Pending::Insert ? std::clamp(position_ + length_, start, size) : start;
  const int first = static_cast<int>(Sci(editor_, S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)));
  const int last = static_cast<int>(Sci(editor_, S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end)));
  emit linesEdited(first, last);
}

}  // namespace kladdo
