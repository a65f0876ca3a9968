// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bookmarks 0 to 9: each sits on one line (and follows it while lines are
// inserted above) and remembers the caret's column; the mark column of the
// gutter shows its digit.
#include <array>
#include <bitset>

class QsciScintillaBase;

namespace kladdo {

class Bookmarks {
 public:
  explicit Bookmarks(QsciScintillaBase& editor);

  // Sets bookmark n on the caret's line, or removes it when it is already there.
  void Toggle(int n);
  // Draws the marks anew for the editor's current line height (after a font
  // change). Each is drawn when it is first set: not at the start, which a
  // picture of every mark would slow down.
  void ApplyStyle();
  // Moves the caret to bookmark n; nothing when it is not set.
  void GoTo(int n);
  // The line (from 0) of bookmark n, or -1.
  int Line(int n) const;
  void Clear();

 private:
  void Draw(int n);

  QsciScintillaBase& editor_;
  std::bitset<10> drawn_;
  std::array<int, 10> handle_{};
  std::array<int, 10> column_{};
};

}  // namespace kladdo
