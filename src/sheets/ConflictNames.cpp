// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheets/ConflictNames.h"

#include <regex>

namespace kladdo {

namespace {

// Recognises the names of conflict copies and works back to the name of the original file.
// ConflictCopyOriginal sends names with Syncthing's mark to a hand-written parser and tries two
// regular expressions on the others. SheetOfConflictCopy then accepts only originals that are
// named like a sheet file.
bool DigitsAt(std::string_view s, std::size_t at, std::size_t count) {
  if (at + count > s.size()) return false;
  for (std::size_t i = at; i < at + count; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Syncthing's "NAME.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.EXT", marked again
// for a conflict of a conflict. Read by hand: this runs on every name that
// mentions a conflict, at every change in the folder.
std::optional<std::string> SyncthingOriginal(std::string_view name) {
  static constexpr std::string_view kMark = ".sync-conflict-";
  const std::size_t first = name.find(kMark);
  // A mark at the very start leaves no original name in front of it.
  if (first == std::string_view::npos || first == 0) return std::nullopt;
  std::size_t at = first;
  while (name.substr(at, kMark.size()) == kMark) {
    const std::size_t p = at + kMark.size();
    // Behind the mark stand 8 digits, '-', 6 digits, '-' and 7 device characters, 23 in all. Each
    // length test comes before the index it guards.
    if (!DigitsAt(name, p, 8) || p + 8 >= name.size() || name[p + 8] != '-' || !DigitsAt(name, p + 9, 6) ||
        p + 15 >= name.size() || name[p + 15] != '-' || p + 23 > name.size())
      return std::nullopt;
    for (std::size_t i = p + 16; i < p + 23; ++i)
      if (!((name[i] >= 'A' && name[i] <= 'Z') || (name[i] >= '0' && name[i] <= '9'))) return std::nullopt;
    // Now at the extension or at a further mark, which the loop reads the same way.
    at = p + 23;
  }
  const std::string_view extension = name.substr(at);
  if (!extension.empty()) {
    if (extension[0] != '.' || extension.size() < 2) return std::nullopt;
    for (const char c : extension.substr(1))
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return std::nullopt;
  }
  // Cut at the first mark, so "01" and ".txt" remain however many marks lie between them.
  return std::string(name.substr(0, first)) + std::string(extension);
}

}  // namespace

std::optional<std::string> ConflictCopyOriginal(std::string_view fileName) {
  if (fileName.size() > 255) return std::nullopt;
  if (fileName.find(".sync-conflict-") != std::string_view::npos) return SyncthingOriginal(fileName);
  // A plain search spares ordinary names the regular expressions, which are built once, at the
  // first name that gets this far.
  if (fileName.find("conflicted copy") == std::string_view::npos) return std::nullopt;
  static const std::regex nextcloud(R"(^(.+?) \(conflicted copy \d{4}-\d{2}-\d{2} \d{6}\)(\.[A-Za-z0-9]+)?$)");
  static const std::regex dropbox(
      R"(^(.+?) \([^()/]+(?:'|\xE2\x80\x99)s conflicted copy \d{4}-\d{2}-\d{2}(?: \(\d+\))?\)(?: \(\d+\))?(\.[A-Za-z0-9]+)?$)");
  const std::string name(fileName);
  std::smatch m;
  // The extension group is optional; when it took no part in the match, its str() is empty.
  if (std::regex_match(name, m, nextcloud)) return m[1].str() + m[2].str();
  if (std::regex_match(name, m, dropbox)) return m[1].str() + m[2].str();
  return std::nullopt;
}

int SheetOfConflictCopy(std::string_view fileName) {
  const std::optional<std::string> original = ConflictCopyOriginal(fileName);
  // Six characters ending in ".txt" leave exactly two for the sheet number.
  if (!original || original->size() != 6 || original->substr(2) != ".txt") return 0;
  const char a = (*original)[0], b = (*original)[1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return 0;
  const int sheet = (a - '0') * 10 + (b - '0');
  // "10.txt" gives 10, while "00.txt" and "42.txt" give 0.
  return sheet >= 1 && sheet <= 10 ? sheet : 0;
}

}  // namespace kladdo
