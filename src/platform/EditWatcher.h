// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tells the editor's features which lines an edit touched.
//
// QScintilla's accessibility bridge counts the characters from the start of
// the text at every insertion and deletion it is notified of, which costs
// hundreds of milliseconds per keystroke in a large text. So, while no
// assistive technology listens, Scintilla reports only the announcements
// before a change; the watcher keeps the last one and turns it into the
// touched lines once the change has happened: at the next announcement, after
// a key, before painting, or from the event loop.
#include <QObject>

class QsciScintillaBase;

namespace kladdo {

class EditWatcher : public QObject {
  Q_OBJECT
 public:
  explicit EditWatcher(QsciScintillaBase& editor);

  // With true, Scintilla also reports completed insertions and deletions
  // (which QScintilla's accessibility bridge needs while a screen reader runs).
  void SetCompletedChangeReports(bool on);
  bool completedChangeReports() const { return completedReports_; }

  // Reports the pending change, if any, now.
  void Flush();

 signals:
  // Lines from first to last (from 0, as they are now) hold changed text.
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
  bool completedReports_ = false;
};

}  // namespace kladdo
