// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Line tools of the editor's popup menu: wrapping overlong lines and
// inserting or removing one leading space on every line.
#include <cstddef>
#include <string>
#include <string_view>

#include "sheets/LineFile.h"

namespace kladdo {

// Width of the wrap command, in bytes.
inline constexpr std::size_t kWrapWidth = 80;

// Breaks `s` into pieces of at most `W` bytes joined by CR LF. A piece ends
// at the last space within its first W bytes (that space and the blanks and
// control characters before it are dropped); without such a space it is cut
// hard after byte W, moved back to the start of a UTF-8 character that would
// otherwise be split. The next piece keeps its leading spaces.
std::string WrapLine(std::string_view s, std::size_t W);

// Every line wrapped; the pieces of a line become lines of their own.
Lines WrapLines(const Lines& lines, std::size_t W);

// The wrap command's road through its scratch file: every entry wrapped at
// kWrapWidth, the list written to `scratchPath` with CR LF after every entry
// (the file stays), then read back split at the line breaks into `out`.
// Returns the empty text on success, otherwise the reason in German; on
// failure `out` is left as it was.
Result WrapThroughScratchFile(const Lines& in, const std::string& scratchPath, Lines& out);

// " " before every line, empty lines included.
Lines InsertLeadingSpace(const Lines& lines);

// One space taken from every line that starts with one; all others (empty,
// starting with a tab or anything else) stay as they are.
Lines RemoveLeadingSpace(const Lines& lines);

}  // namespace kladdo
