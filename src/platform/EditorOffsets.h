// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Converts between the editor's byte positions and the UTF-16 offsets that
// Qt's accessibility speaks in. With Scintilla's UTF-16 line index allocated
// a conversion costs a look-up of the line and a count within it; without
// it (a fallback: the bridge allocates the index before it converts) it
// counts from the start of the text.
#include <QString>

class QsciScintillaBase;

namespace kladdo {

class EditorOffsets {
 public:
  explicit EditorOffsets(const QsciScintillaBase& editor);

  // Units of the whole text.
  long Count() const;

  struct Point {
    long offset = 0;
    // Bytes just before the position might form one character with bytes
    // after it, or one character reaches over it (bytes that are not UTF-8).
    bool loose = false;
  };
  // The units before a byte position; a position inside a character counts
  // up to that character's start.
  Point At(long position) const;
  long OffsetOf(long position) const { return At(position).offset; }
  // The byte position of an offset; an offset inside a surrogate pair gives
  // the start of its character. Offsets are clamped to the text.
  long PositionOf(long offset) const;

  // The text of bytes [from, to), which should lie on character boundaries.
  QString Text(long from, long to) const;

  long Length() const;
  long LineOf(long position) const;
  long LineStart(long line) const;  // a line past the last gives the length
  // The start of the line after the one holding position, or the length.
  long NextLineStart(long position) const;

 private:
  const char* Bytes(long from, long to) const;

  const QsciScintillaBase& editor_;
  bool indexed_;
};

}  // namespace kladdo
