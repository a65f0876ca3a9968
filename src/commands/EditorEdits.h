// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole-text edits of the commands, each one undo step.
#include "platform/TextEditor.h"

namespace kladdo {

// Appends one empty line at the end of the text.
void AppendEmptyLine(TextEditor& editor);
// Replaces every line, as one step the user can undo.
void ReplaceAllLines(TextEditor& editor, const Lines& lines);

}  // namespace kladdo
