// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/LineTools.h"

#include <utility>

namespace kladdo {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the UTF-8 sequence a lead byte starts, 0 for anything else.
std::size_t SequenceLength(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

// Where a hard break of `s` (longer than W) falls: after byte W, or before a
// UTF-8 character that starts at or before byte W and ends after it. Bytes
// that are not well-formed UTF-8 are cut at W as they are. Always > 0.
std::size_t ForcedBreak(std::string_view s, std::size_t W) {
  std::size_t start = W;
  while (start > 0 && W - start < 3 && IsContinuation(static_cast<unsigned char>(s[start]))) --start;
  std::size_t p = W;
  const std::size_t len = SequenceLength(static_cast<unsigned char>(s[start]));
  if (start < W && len > 0 && start + len > W) p = start;
  if (p == 0) {
    // The first character alone is wider than W: keep it whole and move on.
    p = len > 0 ? len : 1;
    if (p > s.size()) p = s.size();
  }
  return p;
}

// Calls emit(piece) for every piece of `s`, first to last.
template <typename Emit>
void ForEachPiece(std::string_view s, std::size_t W, Emit&& emit) {
  while (s.size() > W) {
    std::size_t p = 0;
    for (std::size_t pos = W; pos >= 1; --pos) {
      if (s[pos - 1] == ' ') {
        p = pos;
        break;
      }
    }
    if (p == 0) p = ForcedBreak(s, W);

    std::size_t headEnd = p;
    while (headEnd > 0 && static_cast<unsigned char>(s[headEnd - 1]) <= 32) --headEnd;
    emit(s.substr(0, headEnd));
    s.remove_prefix(p);
    if (s.empty()) return;  // only when one character is wider than W
  }
  emit(s);
}

}  // namespace

std::string WrapLine(std::string_view s, std::size_t W) {
  std::string out;
  out.reserve(s.size() + 2 * (s.size() / (W > 0 ? W : 1) + 1));
  bool first = true;
  ForEachPiece(s, W, [&](std::string_view piece) {
    if (!first) out += "\r\n";
    first = false;
    out += piece;
  });
  return out;
}

Lines WrapLines(const Lines& lines, std::size_t W) {
  Lines out;
  out.reserve(lines.size());
  for (const auto& line : lines) {
    ForEachPiece(line, W, [&](std::string_view piece) { out.emplace_back(piece); });
  }
  return out;
}

Result WrapThroughScratchFile(const Lines& in, const std::string& scratchPath, Lines& out) {
  // The file's text is the wrapped entries, each followed by CR LF.
  std::string text;
  {
    std::size_t size = 0;
    for (const auto& line : in) size += line.size() + 2 * (line.size() / kWrapWidth + 1);
    text.reserve(size);
  }
  for (const auto& line : in) {
    ForEachPiece(line, kWrapWidth, [&](std::string_view piece) {
      text += piece;
      text += "\r\n";
    });
  }
  if (Result written = WritePrivateCopy(scratchPath, text); !written.ok()) return written;
  text.clear();
  text.shrink_to_fit();

  Lines readBack;
  if (Result read = LoadLines(scratchPath, readBack); !read.ok()) return read;
  out = std::move(readBack);
  return {};
}

Lines InsertLeadingSpace(const Lines& lines) {
  Lines out;
  out.reserve(lines.size());
  for (const auto& line : lines) out.push_back(" " + line);
  return out;
}

Lines RemoveLeadingSpace(const Lines& lines) {
  Lines out;
  out.reserve(lines.size());
  for (const auto& line : lines) {
    out.push_back(!line.empty() && line[0] == ' ' ? line.substr(1) : line);
  }
  return out;
}

}  // namespace kladdo
