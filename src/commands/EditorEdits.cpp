// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/EditorEdits.h"

namespace kladdo {

// Changes the text through Scintilla messages that take an explicit byte count, so the count must
// match the bytes passed.
void AppendEmptyLine(TextEditor& editor) {
  editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, 1UL, "\n");
}

void ReplaceAllLines(TextEditor& editor, const Lines& lines) {
  const std::string text = JoinEditorLines(lines);
  const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  // Replacing deletes and inserts; without this group, undo could stop between the two.
  editor.SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
  editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, 0UL, length);
  editor.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<uintptr_t>(text.size()), text.data());
  editor.SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
}

}  // namespace kladdo
