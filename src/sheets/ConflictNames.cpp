// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheets/ConflictNames.h"

#include <regex>

namespace kladdo {

std::optional<std::string> ConflictCopyOriginal(std::string_view fileName) {
  // Syncthing may mark a conflict copy of a conflict copy again.
  static const std::regex syncthing(R"(^(.+?)((\.sync-conflict-\d{8}-\d{6}-[A-Z0-9]{7})+)(\.[A-Za-z0-9]+)?$)");
  static const std::regex nextcloud(R"(^(.+?) \(conflicted copy \d{4}-\d{2}-\d{2} \d{6}\)(\.[A-Za-z0-9]+)?$)");
  static const std::regex dropbox(
      R"(^(.+?) \([^()/]+(?:'|\xE2\x80\x99)s conflicted copy \d{4}-\d{2}-\d{2}(?: \(\d+\))?\)(?: \(\d+\))?(\.[A-Za-z0-9]+)?$)");
  if (fileName.size() > 255) return std::nullopt;
  const std::string name(fileName);
  std::smatch m;
  if (std::regex_match(name, m, syncthing)) return m[1].str() + m[4].str();
  if (std::regex_match(name, m, nextcloud)) return m[1].str() + m[2].str();
  if (std::regex_match(name, m, dropbox)) return m[1].str() + m[2].str();
  return std::nullopt;
}

int SheetOfConflictCopy(std::string_view fileName) {
  const std::optional<std::string> original = ConflictCopyOriginal(fileName);
  if (!original || original->size() != 6 || original->substr(2) != ".txt") return 0;
  const char a = (*original)[0], b = (*original)[1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return 0;
  const int sheet = (a - '0') * 10 + (b - '0');
  return sheet >= 1 && sheet <= 10 ? sheet : 0;
}

}  // namespace kladdo
