// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheets/OtherFolders.h"

#include <sys/stat.h>

#include "sheets/FileStamp.h"

namespace kladdo {

namespace {
// Compares the sheet files of two folders by modification time, then by content, and either copies
// the newer texts into the store's folder or just lists their sheet numbers. Both functions stamp
// the two files through StampOf and read text only when the other folder's file is strictly newer.
// A missing path and one that is no regular file give the same empty stamp.
struct Stamp {
  bool exists = false;
  std::int64_t mtimeNs = 0;
};
Stamp StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return {true, Nanoseconds(st.st_mtim)};
}
}  // namespace

std::vector<int> TakeOverSheets(const std::string& readOnlyFolder, const SheetStore& store,
                                const SheetStore::KeepVersion& keep) {
  std::vector<int> copied;
  for (int n = 1; n <= SheetStore::kSheetCount; ++n) {
    const std::string from = readOnlyFolder + "/" + SheetStore::FileName(n) + ".txt";
    const std::string to = store.SheetFilePath(n);
    const Stamp src = StampOf(from), dst = StampOf(to);
    // Equal times count as up to date: 500 against 500 is skipped, 501 against 500 goes on.
    if (!src.exists || (dst.exists && dst.mtimeNs >= src.mtimeNs)) continue;  // never over newer text
    std::string text, old;
    if (!ReadFileBytes(from, text).ok()) continue;
    if (dst.exists && ReadFileBytes(to, old).ok()) {
      if (old == text) continue;
      if (keep && !IsBlank(old) && !keep(n, old).ok()) continue;  // both are kept, or nothing moves
    }
    if (WriteFileAtomic(to, text).ok()) copied.push_back(n);
  }
  return copied;
}

std::vector<int> NewerSheetsIn(const std::string& other, const SheetStore& store) {
  std::vector<int> newer;
  for (int n = 1; n <= SheetStore::kSheetCount; ++n) {
    const std::string there = other + "/" + SheetStore::FileName(n) + ".txt";
    const Stamp a = StampOf(there), b = StampOf(store.SheetFilePath(n));
    if (!a.exists || (b.exists && b.mtimeNs >= a.mtimeNs)) continue;
    std::string x, y;
    ReadFileBytes(there, x).ok();
    // A sheet the store has no file for counts only when its text is not blank.
    if (!b.exists ? !IsBlank(x) : (ReadFileBytes(store.SheetFilePath(n), y).ok() && x != y)) newer.push_back(n);
  }
  return newer;
}

}  // namespace kladdo
