// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one search of all sheets goes through, taken on the window's thread
// when it starts: the sheets' texts as copies, so that typing on does not
// touch them, and the history's versions as names, read only by the search.
#include <QDateTime>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheets/SheetStore.h"

namespace kladdo {

struct SearchJob {
  // Every occurrence of the search text in a text, left to right, not
  // overlapping, as byte ranges: the rules of the search in one sheet.
  using Finder = std::function<std::vector<std::pair<std::size_t, std::size_t>>(std::string_view)>;

  struct Version {
    std::string name;  // the file's name in `versionFolder`
    int sheet = 0;
    QDateTime time;
    int counter = 1;  // the n-th version of that second
  };

  std::string text;  // the search text
  Finder find;
  int shownSheet = 1;
  std::string versionFolder;
  std::vector<Version> versions;               // in any order; searched newest first
  std::uint64_t versionLimit = kMaxTextBytes;  // a larger version is not read

  // Copies the sheets' texts (by sheet number - 1): the shown sheet as the
  // editor holds it (lines ended by LF), the others as their files hold
  // them (CR LF). All go into one piece of memory: on the window's thread
  // one large copy costs far fewer page faults than ten.
  void TakeSheets(const std::array<std::string_view, SheetStore::kSheetCount>& texts);
  std::string_view sheet(int number) const;

 private:
  std::string sheetTexts_;
  std::array<std::size_t, SheetStore::kSheetCount + 1> sheetStarts_{};
};

// How it ended.
struct SearchOutcome {
  std::size_t hits = 0;
  bool limited = false;    // more hits than the list takes
  bool stopped = false;    // given up: a new search or the window closed
  int unreadVersions = 0;  // versions that could not be read
};

}  // namespace kladdo
