// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The change bar in the gutter: lines changed since the sheet came into the
// editor are yellow; a save of all sheets turns them green; a change after
// the save makes them yellow again.
#include <QObject>

class QsciScintillaBase;

namespace kladdo {

class EditWatcher;

class ChangeBar : public QObject {
  Q_OBJECT
 public:
  enum class LineState { Unchanged, Changed, Saved };

  static constexpr unsigned kChangedColour = 0x00E9FC;  // red 252, green 233, blue 0 (Scintilla's BGR)
  static constexpr unsigned kSavedColour = 0x008000;    // green

  ChangeBar(QsciScintillaBase& editor, EditWatcher& watcher);

  void MarkSaved();
  void Reset();
  // While paused, edits are not marked (loading a whole new text).
  void SetPaused(bool paused) { paused_ = paused; }

  LineState State(int line) const;

 private:
  void OnLinesEdited(int firstLine, int lastLine);

  QsciScintillaBase& editor_;
  bool paused_ = false;
};

}  // namespace kladdo
