// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/ConflictCopies.h"

#include <array>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "history/SheetHistory.h"
#include "sheets/ConflictNames.h"
#include "sheets/LineFile.h"
#include "sheets/SheetStore.h"
#include "sheets/TextHash.h"

namespace kladdo {

namespace {

bool IsPlainFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

ConflictCopiesTaken TakeConflictCopies(const std::string& folder, const std::string& settingsName,
                                       SheetHistory& history) {
  ConflictCopiesTaken result;
  std::vector<std::string> names;
  // Plain readdir: cheap even beside many files.
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.find("conflict") != std::string::npos) names.push_back(name);
    }
    ::closedir(d);
  }
  bool kept = false;
  std::array<std::optional<std::uint64_t>, SheetStore::kSheetCount> sheetHashes;
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    if (!IsPlainFile(path)) continue;
    const std::optional<std::string> original = ConflictCopyOriginal(name);
    if (!original) continue;
    if (*original == settingsName) {
      ::unlink(path.c_str());
      continue;
    }
    const int sheet = SheetOfConflictCopy(name);
    if (sheet == 0) continue;
    std::string bytes;
    if (const Result read = ReadFileBytes(path, bytes); !read.ok()) {
      result.failures.push_back({sheet, name, read.reason()});
      continue;
    }
    // Each sheet file is read once, however many copies it has.
    auto& sheetHash = sheetHashes[static_cast<std::size_t>(sheet - 1)];
    if (!sheetHash) {
      std::string sheetBytes;
      sheetHash = ReadFileBytes(folder + "/" + SheetStore::FileName(sheet) + ".txt", sheetBytes).ok()
                      ? std::optional<std::uint64_t>(HashAsFileText(sheetBytes))
                      : std::optional<std::uint64_t>(0);
    }
    if (IsBlank(bytes) || HashAsFileText(bytes) == *sheetHash) {
      ::unlink(path.c_str());  // nothing that is not in the sheet already
      continue;
    }
    const SheetHistory::Kept version = history.KeepFile(sheet, path, bytes, false);
    if (!version.ok() || version.path.empty()) {
      result.failures.push_back({sheet, name, version.reason()});
      continue;
    }
    kept = true;
    result.taken.push_back({sheet, name, version.path});
  }
  if (kept) {
    // The moves are on disk before anyone is told. The history is pruned
    // when the next text is kept.
    SyncFolder(history.folder());
    SyncFolder(folder);
  }
  return result;
}

}  // namespace kladdo
