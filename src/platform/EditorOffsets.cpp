// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EditorOffsets.h"

#include <Qsci/qsciscintillabase.h>

#include <QByteArray>
#include <algorithm>
#include <cstdint>

#include "platform/EditorMarkers.h"
#include "platform/Utf16Units.h"

namespace kladdo {

using S = QsciScintillaBase;
using editor::Sci;

namespace {

// Serves both as the bit to test in the allocated indexes and as the argument that picks the index
// in each query.
constexpr long kUtf16 = S::SC_LINECHARACTERINDEX_UTF16;

}  // namespace

// The state of the index is read once. An object made before the index is allocated goes on
// counting from the start of the text, and one made with it must not be used after its release.
EditorOffsets::EditorOffsets(const QsciScintillaBase& editor)
    // Asking the index while it is not allocated fails an assertion inside
    // Scintilla: look first.
    : editor_(editor), indexed_(editor.SendScintilla(S::SCI_GETLINECHARACTERINDEX) & kUtf16) {}

long EditorOffsets::Length() const { return Sci(editor_, S::SCI_GETLENGTH); }

long EditorOffsets::LineOf(long position) const {
  return Sci(editor_, S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(std::max(position, 0L)));
}

long EditorOffsets::LineStart(long line) const {
  // Lets callers ask for the line after the last one and get the end of the text as its limit.
  if (line >= Sci(editor_, S::SCI_GETLINECOUNT)) return Length();
  return Sci(editor_, S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(std::max(line, 0L)));
}

long EditorOffsets::NextLineStart(long position) const { return LineStart(LineOf(position) + 1); }

// The pointer leads into the live text without a copy or a closing zero, so use it with its length
// and before the text changes.
const char* EditorOffsets::Bytes(long from, long to) const {
  if (to <= from) return "";
  // Points into Scintilla's buffer; moves its gap only when the range spans it.
  const long address = Sci(editor_, S::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from);
  return reinterpret_cast<const char*>(static_cast<std::intptr_t>(address));
}

long EditorOffsets::Count() const {
  // Asking for the line just past the last one gives the units of the whole text.
  if (indexed_) return Sci(editor_, S::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(Sci(editor_, S::SCI_GETLINECOUNT)), kUtf16);
  const long length = Length();
  return utf16::CountUnits(Bytes(0, length), static_cast<std::size_t>(length), nullptr, 0).units;
}

EditorOffsets::Point EditorOffsets::At(long position) const {
  const long length = Length();
  position = std::clamp(position, 0L, length);
  // Without the index the whole text is treated as one line that starts at unit 0.
  long start = 0, base = 0, limit = length;
  if (indexed_) {
    const long line = LineOf(position);
    start = LineStart(line);
    base = Sci(editor_, S::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line), kUtf16);
    limit = LineStart(line + 1);
  }
  char after[3];
  // A UTF-8 character has at most four bytes, so three bytes after the position are enough to tell
  // whether one reaches across it.
  const long ahead = std::min(3L, limit - position);
  // Reading these bytes singly keeps them out of the range pointer below, which would otherwise
  // span a gap lying at the position and move it.
  for (long k = 0; k < ahead; ++k)
    after[k] = static_cast<char>(Sci(editor_, S::SCI_GETCHARAT, static_cast<unsigned long>(position + k)));
  const utf16::Count count = utf16::CountUnits(Bytes(start, position), static_cast<std::size_t>(position - start),
                                               after, static_cast<std::size_t>(std::max(ahead, 0L)));
  return {base + count.units, count.loose};
}

// Finds the line that holds the offset, then walks its characters until the remaining units are
// used up.
long EditorOffsets::PositionOf(long offset) const {
  offset = std::clamp(offset, 0L, Count());
  long start = 0, base = 0, limit = Length();
  if (indexed_) {
    const long line = Sci(editor_, S::SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(offset), kUtf16);
    start = LineStart(line);
    base = Sci(editor_, S::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line), kUtf16);
    limit = LineStart(line + 1);
  }
  const auto* s = reinterpret_cast<const unsigned char*>(Bytes(start, limit));
  const std::size_t n = static_cast<std::size_t>(limit - start);
  long need = offset - base;
  std::size_t i = 0;
  while (need > 0 && i < n) {
    const utf16::Char c = utf16::CharAt(s + i, n - i);
    // Stops before a character that needs more units than remain. For "a" and a four-byte
    // character with 2 left, "a" leaves 1, the next needs 2, and the result is the position after
    // "a".
    if (c.units > need) break;
    need -= c.units;
    i += static_cast<std::size_t>(c.bytes);
  }
  return start + static_cast<long>(i);
}

QString EditorOffsets::Text(long from, long to) const {
  const long length = Length();
  from = std::clamp(from, 0L, length);
  // Using from as the lower bound turns a reversed range into an empty one.
  to = std::clamp(to, from, length);
  if (to == from) return {};
  // The extra byte takes the zero that Scintilla writes after the text; decoding leaves it out.
  QByteArray bytes(static_cast<qsizetype>(to - from + 1), '\0');
  editor_.SendScintilla(S::SCI_GETTEXTRANGE, from, to, bytes.data());
  return utf16::Decode(bytes.constData(), static_cast<std::size_t>(to - from));
}

}  // namespace kladdo
