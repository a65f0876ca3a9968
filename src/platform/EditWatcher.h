// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tells the editor's features which lines an edit touched.
//
// QScintilla counts the characters from the start of the text at every
// completed insertion and deletion Scintilla reports (for its accessibility
// bridge, even when that bridge is not in use), which costs hundreds of
// milliseconds per keystroke in a large text. So Scintilla reports only the
// announcements before a change; the watcher keeps the last one and turns it
// into the touched lines once the change has happened: at the next
// announcement, after a key, before painting, or from the event loop.
#include <QObject>

class QsciScintillaBase;

namespace kladdo {

class EditWatcher : public QObject {
  Q_OBJECT
 public:
  explicit EditWatcher(QsciScintillaBase& editor);

  // Reports the pending change, if any, now.
  void Flush();
  // Another document came into the editor without an edit: every line
  // counts as edited, so that what follows the text (marks, the gutter)
  // follows it.
  void ReportWholeText();

 signals:
  // A change is about to be made; the text is still as before it (and the
  // previous change has been reported). `length` bytes are inserted at
  // `position`, or deleted from there.
  void changeAnnounced(bool insertion, long position, long length);
  // Lines from first to last (from 0, as they are now) hold changed text.
  // Each announced change is reported here once it is done.
  void linesEdited(int firstLine, int lastLine);

 private:
  void OnModified(int position, int type, const char* text, int length, int linesAdded, int line, int foldNow,
                  int foldPrev, int token, int annotationLinesAdded);

  enum class Pending { None, Insert, Delete };

  QsciScintillaBase& editor_;
  Pending pending_ = Pending::None;
  long position_ = 0;
  long length_ = 0;
  bool flushQueued_ = false;
};

}  // namespace kladdo
