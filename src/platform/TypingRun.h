// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Makes a run of typing one undo step where Scintilla would make every key
// its own: in overwrite mode (each character typed over another is a delete
// and an insert, grouped per key) and over a column selection (each key types
// on every line, grouped per key). In insert mode with one caret Scintilla
// joins the keys of a run itself. So Ctrl+Z took back one letter of a word at
// a time. Here the first key of a run opens an undo group and the group stays
// open while the run goes on; anything else (another key, a click, the focus
// going, a drop, any change not typed in the run) closes it first. A change
// made in an undo group of its own is announced only after its group began:
// whoever makes one calls End() first (the editor's own edits do).
#include <QObject>

class QKeyEvent;
class QsciScintillaBase;

namespace kladdo {

class EditWatcher;

class TypingRun : public QObject {
  Q_OBJECT
 public:
  TypingRun(QsciScintillaBase& editor, EditWatcher& watcher);
  // Closes an open run while the editor can still take it.
  ~TypingRun() override;

  // Before the editor handles a key: opens or continues the run when the key
  // types a character in overwrite mode or over a column, and closes it for
  // any other key.
  void BeforeKey(const QKeyEvent& key);
  // After the editor handled that key.
  void AfterKey();
  // Closes the run, if one is open.
  void End();
  bool running() const { return open_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool JoinsRun(const QKeyEvent& key) const;

  QsciScintillaBase& editor_;
  bool open_ = false;
  bool inKey_ = false;
  long runCaret_ = -1;  // where the run's last character left the caret
};

}  // namespace kladdo
