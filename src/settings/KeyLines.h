// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Key lines found in the settings file's bytes as they are, without splitting
// them into lines: a file of millions of lines (another program's junk, a
// sync tool's accident) costs one pass for all the keys a run asks, not a
// string per line and a search per key. CR LF, a lone CR and a lone LF end a
// line, as everywhere in Kladdo; offsets are where a line starts.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kladdo {

inline constexpr std::size_t kNoLine = std::string_view::npos;

// Where the line starting at `at` ends: its first CR or LF, else the text's end.
std::size_t LineEndAt(std::string_view text, std::size_t at);
// Where the line after the line end at `end` starts; the text's size when
// no line follows.
std::size_t NextLineStart(std::string_view text, std::size_t end);

// The first line starting in [from, until) that equals `line`, or kNoLine.
std::size_t FindLine(std::string_view text, std::string_view line, std::size_t from, std::size_t until);

// Appends the text's lines, each followed by CR LF: JoinLines(SplitLines(text))
// at the speed of a copy, since the text mostly is so already.
void AppendCrLfLines(std::string& out, std::string_view text);

// The first line equal to a key line, for one text at a time. The text is
// searched once, as far as the keys asked need it, for every key it knows:
// the ones given at the start and each one asked since.
class KeyLineIndex {
 public:
  explicit KeyLineIndex(std::vector<std::string> keyLines);

  // Another text (or the same one changed) comes next.
  void Reset();
  // The start of the first line of `text` equal to `keyLine`, or kNoLine. The
  // text must stay the same from one Reset to the next.
  std::size_t Find(std::string_view text, std::string_view keyLine);

 private:
  struct Key {
    std::string line;
    std::size_t at = kNoLine;  // kNoLine: not among the lines starting before scanned_
  };
  std::vector<Key> keys_;
  std::size_t scanned_ = 0;  // every line starting before this was compared with every key
};

}  // namespace kladdo
