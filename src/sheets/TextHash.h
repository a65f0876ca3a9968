// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fast 64-bit hash of bytes, to tell whether a text changed. Not for
// security: it only has to tell different texts apart in practice, and stay
// the same across runs (journals and change checks store it on disk).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sheets/LineFile.h"

namespace kladdo {

class TextHasher {
 public:
  TextHasher();
  void Update(std::string_view bytes);
  std::uint64_t Final() const;

 private:
  void Block(const unsigned char* p);

  std::uint64_t lanes_[4];
  unsigned char buffer_[32];
  std::size_t buffered_ = 0;
  std::uint64_t total_ = 0;
};

std::uint64_t HashBytes(std::string_view bytes);
// The hash of JoinLines(lines), without building that text.
std::uint64_t HashFileText(const Lines& lines);
// The hash of a file's text as Kladdo writes it (lines with CR LF), so that
// line ends alone make no difference; a file in that form already is hashed
// as it is.
std::uint64_t HashAsFileText(std::string_view fileBytes);

}  // namespace kladdo
