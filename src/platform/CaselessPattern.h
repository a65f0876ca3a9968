// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A search text matched in UTF-8 bytes without regard to letter case, with
// Unicode case folding ("ä" finds "Ä", not only ASCII), taken literally: no
// character has a pattern meaning. Bytes that are not valid UTF-8 match only
// themselves.
#include <string_view>
#include <utility>
#include <vector>

namespace kladdo {

class CaselessPattern {
 public:
  CaselessPattern() = default;
  // wholeWords: an occurrence counts only with no letter, digit or "_"
  // directly before or after it.
  explicit CaselessPattern(std::string_view text, bool wholeWords = false);

  bool empty() const { return folded_.empty(); }
  int lineBreaks() const { return lineBreaks_; }

  // Every occurrence in text, left to right, not overlapping, as byte ranges
  // [start, end). The text's ends count as word boundaries.
  std::vector<std::pair<std::size_t, std::size_t>> FindAll(std::string_view text) const;

 private:
  std::vector<char32_t> folded_;
  bool wholeWords_ = false;
  int lineBreaks_ = 0;
};

}  // namespace kladdo
