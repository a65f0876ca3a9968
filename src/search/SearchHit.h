// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One place where a search text occurs, in a sheet or in an earlier version
// of one, with the piece of its line that the list of hits shows.
#include <QDateTime>
#include <cstddef>
#include <string>

namespace kladdo {

struct SearchHit {
  int sheet = 0;            // 1 … 10
  std::string versionPath;  // empty: the sheet's own text
  QDateTime versionTime;
  int line = 1;                // from 1, as the editor counts
  std::size_t byteInLine = 0;  // where the hit starts, in bytes from its line's start
  std::size_t length = 0;      // in bytes
  // The line around the hit, at most a few hundred bytes (never a part of a
  // character), control characters as spaces. The hit, or as much of it as
  // fits, is [excerptHit, excerptHit + excerptHitLength).
  std::string excerpt;
  std::size_t excerptHit = 0;
  std::size_t excerptHitLength = 0;
  bool cutBefore = false;  // the line goes on before the excerpt
  bool cutAfter = false;   // … or after it

  bool inVersion() const { return !versionPath.empty(); }
};

}  // namespace kladdo
