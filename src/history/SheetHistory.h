// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Earlier texts of the sheets, one file per version in `datenblatt/verlauf`,
// named after the sheet's letter and the time it was replaced:
// "a_2026-12-16_06-34-09.txt" (a second version in the same second gets
// "_2", "_3" …). The files are plain text like the sheets, so a user can
// open them with any editor.
#include <QDateTime>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheets/Result.h"
#include "sheets/SheetStore.h"

namespace kladdo {

struct HistoryVersion {
  std::string path;
  int sheet = 0;
  QDateTime time;
  int counter = 1;  // the n-th version of that second
  std::uint64_t size = 0;
};

class SheetHistory {
 public:
  static constexpr const char* kFolderName = "verlauf";
  static constexpr std::uint64_t kDefaultSizeBound = 512ull * 1024 * 1024;

  SheetHistory(std::string dataFolder, std::function<QDateTime()> now,
               std::uint64_t sizeBound = kDefaultSizeBound);

  std::string folder() const;

  // The version now holding the text (empty when nothing needed keeping),
  // or why it could not be kept.
  using Kept = KeptVersion;
  // Keeps a text (file form, CR LF) as a version of the sheet. A blank text
  // is not kept (path and error empty); a text equal to the sheet's newest
  // version is not kept twice (its path is returned). Prunes afterwards,
  // unless `prune` is false (many texts kept at once prune once at the end).
  Kept Keep(int sheet, std::string_view fileBytes, bool prune = true);

  // Makes the file at `path` (a plain file in the data folder holding
  // `fileBytes`) a version of the sheet by moving it into the history: no
  // copy, no wait for the disk per file, no listing of the history. The
  // caller syncs the folders once at the end.
  Kept KeepFile(int sheet, const std::string& path, std::string_view fileBytes, bool prune = true);
  // Keep() for the sheet store, which knows no history.
  SheetStore::KeepVersion Keeper() {
    return [this](int sheet, std::string_view fileBytes) { return Keep(sheet, fileBytes); };
  }

  // The sheet's versions, newest first.
  std::vector<HistoryVersion> List(int sheet) const;
  // Every version of every sheet, newest first.
  std::vector<HistoryVersion> ListAll() const;

  // Removes what the pruning rule lets go, for every sheet.
  void Prune();

 private:
  void PruneListed(std::vector<HistoryVersion> newestFirst);
  const std::vector<HistoryVersion>& Listing() const;
  // A version was written: into the listing, and pruned when asked.
  void Added(const std::string& path, std::uint64_t size, bool prune);

  // The sheet's newest version when it holds exactly these bytes, else "".
  std::string NewestIfEqual(int sheet, std::string_view fileBytes) const;
  std::vector<HistoryVersion> ReadFolder() const;
  void Remember(std::vector<HistoryVersion> listing) const;

  std::string dataFolder_;
  std::function<QDateTime()> now_;
  std::uint64_t sizeBound_;
  mutable std::vector<HistoryVersion> cached_;
  // The first name of a second and the counter to try next there.
  std::pair<std::string, int> nextCounter_;
  static constexpr std::int64_t kNotListed = -2;
  mutable std::int64_t cachedStamp_ = kNotListed;
};

// For the list of versions: the first line that is not blank (read from the
// file's start only, trimmed and cut to `maxBytes` at a character boundary),
// and a size as people read it ("834 Bytes", "12 KB", "3,4 MB").
std::string VersionFirstLine(const std::string& path, std::size_t maxBytes = 80);
std::string SizeText(std::uint64_t bytes);

// "a_2026-12-16_06-34-09.txt" -> sheet 1, that time, counter 1.
std::optional<HistoryVersion> ParseVersionName(std::string_view fileName);
std::string VersionName(int sheet, const QDateTime& time, int counter);

// The pruning rule, on the versions of one sheet, newest first. Returns,
// for each, whether it stays:
// - the newest ten always stay;
// - everything of the last two days stays;
// - from two to sixty days back, the newest version of each day stays;
// - older, the newest version of each month stays.
// So every day (then every month) that had a version keeps one.
std::vector<bool> VersionsToKeep(const std::vector<HistoryVersion>& newestFirst, const QDateTime& now);

// The size bound, over all sheets (each newest first, already thinned by
// the rule): the oldest versions go first until the total fits, but never
// one of the newest ten of a sheet. Returns the versions to remove.
std::vector<HistoryVersion> VersionsOverBound(const std::vector<std::vector<HistoryVersion>>& bySheet,
                                              std::uint64_t bound);

}  // namespace kladdo
