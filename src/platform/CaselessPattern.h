// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A search text matched in UTF-8 bytes without regard to letter case, with
// Unicode case folding ("ä" finds "Ä", not only ASCII), taken literally: no
// character has a pattern meaning. Bytes that are not valid UTF-8 match only
// themselves.
#include <array>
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
  // The same, found by decoding every character of the text. FindAll looks
  // only where the bytes can begin an occurrence and falls back on this when
  // the first character has too many case forms to look for.
  std::vector<std::pair<std::size_t, std::size_t>> FindAllByScan(std::string_view text) const;

 private:
  // Whether an occurrence starts at `at` (a character start); its end then.
  bool MatchAt(const unsigned char* text, std::size_t size, std::size_t at, std::size_t& end) const;
  void PrepareLookout();

  std::vector<char32_t> folded_;
  bool wholeWords_ = false;
  int lineBreaks_ = 0;
  // The bytes an occurrence can start with: a character of one byte (then
  // followed by a byte that can start the second character), or the first
  // byte of a longer one. Few enough to test sixteen bytes at a time.
  std::vector<unsigned char> firstAlone_, firstLead_, secondLead_;
  static constexpr unsigned char kFirstAlone = 1, kFirstLead = 2, kSecondLead = 4;
  std::array<unsigned char, 256> byteRole_{};
  bool lookout_ = false;
};

}  // namespace kladdo
