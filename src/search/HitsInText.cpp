// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/HitsInText.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sheets/LineFile.h"

namespace kladdo {

namespace {

// A piece takes a few milliseconds to search: a new search or a closed
// window does not wait longer.
constexpr std::size_t kPieceBytes = std::size_t{4} << 20;
// What the list shows of a line: some words before the hit, the hit (a
// long one cut), some words after it.
constexpr std::size_t kShownBefore = 80;
constexpr std::size_t kShownHit = 200;
constexpr std::size_t kShownAfter = 120;

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

struct LineEnds {
  std::size_t count = 0;
  const char* last = nullptr;  // the last CR or LF seen
};

// The line ends in [from, to): CR LF counts once, a lone CR or LF once.
// `end` is the text's end, for the byte after a CR.
LineEnds CountLineEnds(const char* from, const char* to, const char* end) {
  LineEnds ends;
  const char* p = from;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  for (; p + 17 <= end && p + 16 <= to; p += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, lf)));
    const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, cr)));
    if ((lfs | crs) == 0) continue;
    const auto crsBeforeLf = crs & static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(next, lf)));
    ends.count += static_cast<std::size_t>(std::popcount(lfs) + std::popcount(crs) - std::popcount(crsBeforeLf));
    ends.last = p + (31 - std::countl_zero(lfs | crs));
  }
#endif
  for (; p < to; ++p) {
    if (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'))) ++ends.count;
    if (IsLineEnd(*p)) ends.last = p;
  }
  return ends;
}

// Where the piece that starts at `start` ends: after the first line end
// once it is large enough, so that no hit is cut.
std::size_t PieceEnd(std::string_view text, std::size_t start) {
  if (text.size() - start <= kPieceBytes) return text.size();
  const std::size_t from = start + kPieceBytes;
  const std::size_t rest = text.size() - from;
  if (const void* lf = std::memchr(text.data() + from, '\n', rest))
    return static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1;
  // Without an LF after it, a CR ends a line on its own.
  if (const void* cr = std::memchr(text.data() + from, '\r', rest))
    return static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()) + 1;
  return text.size();
}

// Moves a cut off the inside of a character: back towards `floor` ...
std::size_t CutBefore(std::string_view text, std::size_t at, std::size_t floor) {
  for (int n = 0; n < 3 && at > floor && at < text.size() && IsContinuation(text[at]); ++n) --at;
  return at;
}

// ... or on towards `ceiling`.
std::size_t CutAfter(std::string_view text, std::size_t at, std::size_t ceiling) {
  for (int n = 0; n < 3 && at < ceiling && IsContinuation(text[at]); ++n) ++at;
  return at;
}

void FillExcerpt(SearchHit& hit, std::string_view text, std::size_t lineStart, std::size_t start, std::size_t end) {
  // The line's end is looked for only as far as the excerpt can reach.
  const std::size_t reach = std::min(text.size(), std::max(end, start + kShownHit) + kShownAfter);
  std::size_t lineEnd = start;
  while (lineEnd < reach && !IsLineEnd(text[lineEnd])) ++lineEnd;
  const std::size_t hitEnd = CutBefore(text, std::min({end, lineEnd, start + kShownHit}), start);
  const std::size_t from = CutAfter(text, start - std::min(start - lineStart, kShownBefore), start);
  const std::size_t to = hitEnd < end ? hitEnd : CutBefore(text, std::min(lineEnd, end + kShownAfter), hitEnd);
  hit.cutBefore = from > lineStart;
  hit.cutAfter = to < text.size() && !IsLineEnd(text[to]);
  hit.excerpt.assign(text.substr(from, to - from));
  // A tab or another control character would not show as such in a list.
  for (char& c : hit.excerpt)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  hit.excerptHit = start - from;
  hit.excerptHitLength = hitEnd - start;
}

}  // namespace

bool SpansLines(std::string_view searchText) { return searchText.find_first_of("\r\n") != std::string_view::npos; }

bool FindHitsInText(std::string_view text, TextForm form, const SearchJob::Finder& find, bool textSpansLines,
                    const SearchHit& place, const std::function<bool(SearchHit&&)>& found,
                    const std::function<bool()>& stopped) {
  // A search text over several lines is matched against the lines as the
  // editor would hold them. Otherwise the line ends do not matter: a hit
  // never reaches over one, so the file's text gives the same hits, and a
  // large text can be searched in pieces that end with a line.
  std::string asEditorHolds;
  if (textSpansLines && form == TextForm::File) {
    asEditorHolds = FileTextToEditorText(text);
    text = asEditorHolds;
  }
  const char* const end = text.data() + text.size();
  std::size_t line = 1, lineStart = 0, counted = 0;
  for (std::size_t piece = 0; piece < text.size();) {
    if (stopped()) return false;
    const std::size_t pieceEnd = textSpansLines ? text.size() : PieceEnd(text, piece);
    for (auto [start, stop] : find(text.substr(piece, pieceEnd - piece))) {
      start += piece;
      stop += piece;
      const LineEnds ends = CountLineEnds(text.data() + counted, text.data() + start, end);
      line += ends.count;
      if (ends.last) lineStart = static_cast<std::size_t>(ends.last - text.data()) + 1;
      counted = start;
      SearchHit hit = place;
      hit.line = static_cast<int>(line);
      hit.byteInLine = start - lineStart;
      hit.length = stop - start;
      FillExcerpt(hit, text, lineStart, start, stop);
      if (!found(std::move(hit))) return false;
    }
    piece = pieceEnd;
  }
  return true;
}

}  // namespace kladdo
