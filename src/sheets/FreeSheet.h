// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "sheets/SheetStore.h"

namespace kladdo {

// The lowest sheet that is free for a sample, or 0 when all hold text.
// The current sheet is judged by the editor's lines, which may hold text
// typed since the last save that its buffer does not have yet.
int FindFreeSheet(const SheetStore& store, const Lines& editorLines);

// The backup file that keeps the text a sample replaced.
inline constexpr const char* kBackupName = "99";

// Writes the backup; returns the error text or "".
Result KeepBackup(const DataFolder& folder, const Lines& lines);

}  // namespace kladdo
