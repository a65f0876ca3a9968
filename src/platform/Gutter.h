// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The gutter at the editor's left: mark column, line numbers, change bar,
// separator and fold column. Hidden at start; its parts keep their widths
// while it is shown, except that the line numbers grow past two digits.
#include <QObject>

class QsciScintillaBase;

namespace kladdo {

class EditWatcher;

class Gutter : public QObject {
  Q_OBJECT
 public:
  Gutter(QsciScintillaBase& editor, EditWatcher& watcher);

  void SetVisible(bool visible);
  bool visible() const { return visible_; }
  // Takes over the editor's font and the palette again (after a font change).
  void ApplyStyle();

  int Width() const;

 private:
  void OnLinesEdited();
  void ApplyWidths();
  int LineNumberWidth() const;

  QsciScintillaBase& editor_;
  bool visible_ = false;
  int digits_ = 2;
};

}  // namespace kladdo
