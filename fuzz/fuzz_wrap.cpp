// SPDX-License-Identifier: GPL-3.0-or-later
// Wrapping a line. The first input byte picks a width W from 1 to 120, the
// rest is the line; every line is also wrapped at the command's width 80.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "tools/LineTools.h"

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::size_t LeadLength(unsigned char c) { return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

// The well-formed character starting at `i`, its length; 0 when none does.
std::size_t CharacterAt(std::string_view s, std::size_t i) {
  const std::size_t n = LeadLength(static_cast<unsigned char>(s[i]));
  return n > 1 && i + n <= s.size() && fuzz::IsValidUtf8(s.substr(i, n)) ? n : 0;
}

// The pieces as the wrap rule gives them, for well-formed UTF-8 text:
// break after the last space within the first W bytes, else after byte W,
// moved back before a character that would be split; a first character
// wider than W stays whole.
std::vector<std::string> ExpectedPieces(std::string_view s, std::size_t W) {
  std::vector<std::string> pieces;
  while (s.size() > W) {
    std::size_t p = 0;
    for (std::size_t pos = W; pos >= 1; --pos) {
      if (s[pos - 1] == ' ') {
        p = pos;
        break;
      }
    }
    if (p == 0) {
      p = W;
      for (std::size_t back = 1; back <= 3 && back <= W; ++back) {
        const std::size_t n = CharacterAt(s, W - back);
        if (n > back) {
          p = W - back;
          break;
        }
      }
      if (p == 0) p = CharacterAt(s, 0);
    }
    std::string_view head = s.substr(0, p);
    while (!head.empty() && IsBlank(head.back())) head.remove_suffix(1);
    pieces.emplace_back(head);
    s.remove_prefix(p);
    if (s.empty()) return pieces;
  }
  pieces.emplace_back(s);
  return pieces;
}

std::string NonBlank(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (!IsBlank(c)) out += c;
  }
  return out;
}

void CheckWrap(std::string_view s, std::size_t W) {
  const kladdo::Lines pieces = kladdo::WrapLines({std::string(s)}, W);
  FUZZ_CHECK(!pieces.empty());
  std::string joined;
  std::string all;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i) joined += "\r\n";
    joined += pieces[i];
    all += pieces[i];
  }
  FUZZ_CHECK(kladdo::WrapLine(s, W) == joined);
  if (s.size() <= W) FUZZ_CHECK(pieces.size() == 1 && pieces[0] == s);

  // Only blanks and control characters drop out, at the breaks.
  FUZZ_CHECK(NonBlank(all) == NonBlank(s));
  FUZZ_CHECK(all.size() <= s.size());
  std::size_t from = 0;
  for (const auto& piece : pieces) {
    const std::size_t at = s.find(piece, from);
    FUZZ_CHECK(at != std::string_view::npos);
    for (std::size_t k = from; k < at; ++k) FUZZ_CHECK(IsBlank(s[k]));
    from = at + piece.size();
  }

  const bool valid = fuzz::IsValidUtf8(s);
  for (const auto& piece : pieces) {
    if (piece.size() <= W) continue;
    // Wider than W only when one character is.
    FUZZ_CHECK(W < 4 && piece.size() <= 4);
    if (valid) FUZZ_CHECK(CharacterAt(piece, 0) == piece.size());
  }
  if (valid) {
    for (const auto& piece : pieces) FUZZ_CHECK(fuzz::IsValidUtf8(piece));
    FUZZ_CHECK(pieces == ExpectedPieces(s, W));
  }
  if (!s.empty() && !fuzz::HasLineEnd(s)) FUZZ_CHECK(fuzz::SplitAtLineEnds(joined) == pieces);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t W = 1 + data[0] % 120;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  CheckWrap(text, W);
  const std::vector<std::string> lines = fuzz::SplitAtLineEnds(text);
  for (const auto& line : lines) CheckWrap(line, kladdo::kWrapWidth);

  // One space in, one space out.
  const kladdo::Lines indented = kladdo::InsertLeadingSpace(lines);
  FUZZ_CHECK(kladdo::RemoveLeadingSpace(indented) == lines);
  const kladdo::Lines outdented = kladdo::RemoveLeadingSpace(lines);
  FUZZ_CHECK(outdented.size() == lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    FUZZ_CHECK(indented[i] == " " + lines[i]);
    const bool space = !lines[i].empty() && lines[i][0] == ' ';
    FUZZ_CHECK(outdented[i] == (space ? lines[i].substr(1) : lines[i]));
  }
  return 0;
}
