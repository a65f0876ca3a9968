// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheets/FreeSheet.h"

namespace kladdo {

int FindFreeSheet(const SheetStore& store, const Lines& editorLines) {
  for (int n = 1; n <= SheetStore::kSheetCount; ++n) {
    const bool free = n == store.current() ? IsBlank(editorLines) : store.isEmpty(n);
    if (free) return n;
  }
  return 0;
}

// Each call replaces the backup before it, so just the latest replaced text is kept. SheetFilePath
// first brings back a missing folder for the write.
Result KeepBackup(const DataFolder& folder, const Lines& lines) {
  return WritePrivateCopy(folder.SheetFilePath(kBackupName), JoinLines(lines));
}

}  // namespace kladdo
