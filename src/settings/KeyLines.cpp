// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/KeyLines.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kladdo {

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The next line starting at or after `from` whose first byte is '|', as every
// key line's is; kNoLine when there is none. Sixteen bytes at a time: a file
// of short lines has millions of line starts.
std::size_t NextBarLine(std::string_view text, std::size_t from) {
  const char* d = text.data();
  const std::size_t n = text.size();
  if (from < n && d[from] == '|' && (from == 0 || IsLineEnd(d[from - 1]))) return from;
  // Otherwise a line end at i followed by '|', for i >= from.
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), bar = _mm_set1_epi8('|');
  for (; i + 17 <= n; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i + 1));
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(here, cr), _mm_cmpeq_epi8(here, lf));
    if (const int m = _mm_movemask_epi8(_mm_and_si128(ends, _mm_cmpeq_epi8(next, bar))))
      return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(m))) + 1;
  }
  for (; i + 1 < n; ++i)
    if (IsLineEnd(d[i]) && d[i + 1] == '|') return i + 1;
#else
  for (const char* p = d + i + 1; p < d + n; ++p) {
    p = static_cast<const char*>(std::memchr(p, '|', static_cast<std::size_t>(d + n - p)));
    if (!p) break;
    if (IsLineEnd(p[-1])) return static_cast<std::size_t>(p - d);
  }
#endif
  return kNoLine;
}

// The first CR without LF after it or LF without CR before it, at or after
// `from` (an LF at `from` counts as lone); kNoLine when there is none.
std::size_t NextLoneLineEnd(std::string_view text, std::size_t from) {
  const char* d = text.data();
  const std::size_t n = text.size();
  if (from < n && d[from] == '\n' && (from == 0 || d[from - 1] != '\r')) return from;
  std::size_t i = from;
#if defined(__SSE2__)
  // Bit k stands for the pair (i+k, i+k+1): CR first and LF second must agree.
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; i + 17 <= n; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i + 1));
    const int crs = _mm_movemask_epi8(_mm_cmpeq_epi8(here, cr));
    if (const int odd = crs ^ _mm_movemask_epi8(_mm_cmpeq_epi8(next, lf))) {
      const auto k = static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(odd)));
      return (crs >> k) & 1 ? i + k : i + k + 1;
    }
  }
#endif
  for (; i + 1 < n; ++i) {
    if (d[i] == '\r' && d[i + 1] != '\n') return i;
    if (d[i + 1] == '\n' && d[i] != '\r') return i + 1;
  }
  if (i < n && d[i] == '\r') return i;
  return kNoLine;
}

}  // namespace

std::size_t LineEndAt(std::string_view text, std::size_t at) {
  const char* d = text.data();
  const std::size_t n = text.size();
  std::size_t i = at;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; i + 16 <= n; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    if (const int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(here, cr), _mm_cmpeq_epi8(here, lf))))
      return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(m)));
  }
#else
  if (i < n) {
    const void* lf = std::memchr(d + i, '\n', n - i);
    const std::size_t limit = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - d) : n;
    const void* cr = std::memchr(d + i, '\r', limit - i);
    return cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - d) : limit;
  }
#endif
  for (; i < n; ++i)
    if (IsLineEnd(d[i])) return i;
  return n;
}

std::size_t NextLineStart(std::string_view text, std::size_t end) {
  if (end >= text.size()) return text.size();
  return text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
}

std::size_t FindLine(std::string_view text, std::string_view line, std::size_t from, std::size_t until) {
  if (line.empty() || line.find_first_of("\r\n") != std::string_view::npos) return kNoLine;
  const char* d = text.data();
  const std::size_t n = text.size();
  until = std::min(until, n);
  while (from < until) {
    // Only matches that start before `until` are searched for.
    const std::size_t stop = std::min(n, until - 1 + line.size());
    if (stop - from < line.size()) return kNoLine;
    const void* hit = ::memmem(d + from, stop - from, line.data(), line.size());
    if (!hit) return kNoLine;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - d);
    const std::size_t end = at + line.size();
    if ((at == 0 || IsLineEnd(d[at - 1])) && (end == n || IsLineEnd(d[end]))) return at;
    from = at + 1;
  }
  return kNoLine;
}

void AppendCrLfLines(std::string& out, std::string_view text) {
  std::size_t at = 0;
  for (std::size_t lone; (lone = NextLoneLineEnd(text, at)) != kNoLine; at = lone + 1) {
    out.append(text.substr(at, lone - at));
    out += "\r\n";
  }
  out.append(text.substr(at));
  if (!text.empty() && !IsLineEnd(text.back())) out += "\r\n";
}

KeyLineIndex::KeyLineIndex(std::vector<std::string> keyLines) {
  for (std::string& line : keyLines) keys_.push_back(Key{std::move(line)});
}

void KeyLineIndex::Reset() {
  scanned_ = 0;
  for (Key& key : keys_) key.at = kNoLine;
}

std::size_t KeyLineIndex::Find(std::string_view text, std::string_view keyLine) {
  if (keyLine.empty() || keyLine.find_first_of("\r\n") != std::string_view::npos) return kNoLine;
  auto key = std::find_if(keys_.begin(), keys_.end(), [keyLine](const Key& k) { return k.line == keyLine; });
  if (key == keys_.end()) {
    // Asked once, asked again (after the next change on disk too). The scan
    // compares each line with every key it follows, so it follows no more
    // than a run asks; it looks only at lines that start as key lines do.
    constexpr std::size_t kMostKeys = 64;
    if (keys_.size() >= kMostKeys || keyLine[0] != '|') return FindLine(text, keyLine, 0, text.size());
    keys_.push_back(Key{std::string(keyLine), FindLine(text, keyLine, 0, scanned_)});
    key = keys_.end() - 1;
  }
  const std::size_t n = text.size();
  while (key->at == kNoLine && scanned_ < n) {
    const std::size_t start = NextBarLine(text, scanned_);
    if (start == kNoLine) {
      scanned_ = n;
      break;
    }
    const std::size_t end = LineEndAt(text, start);
    for (Key& k : keys_) {
      // Key lines look alike at both ends: a byte from the middle first.
      const std::size_t size = k.line.size();
      if (k.at == kNoLine && size == end - start && text[start + size / 2] == k.line[size / 2] &&
          std::memcmp(text.data() + start, k.line.data(), size) == 0)
        k.at = start;
    }
    scanned_ = end;
  }
  return key->at;
}

}  // namespace kladdo
