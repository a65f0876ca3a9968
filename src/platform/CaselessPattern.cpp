// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CaselessPattern.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <bit>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kladdo {
namespace {

// A byte that is not part of valid UTF-8 stands for itself, outside the
// Unicode range, so it can only match the same byte.
constexpr char32_t kRawByte = 0x110000;

constexpr std::array<char32_t, 128> MakeAsciiFold() {
  std::array<char32_t, 128> table{};
  for (char32_t c = 0; c < 128; ++c) table[c] = (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
  return table;
}
constexpr std::array<char32_t, 128> kAsciiFold = MakeAsciiFold();

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes the character at p (avail > 0 bytes left); returns its length.
std::size_t Decode(const unsigned char* p, std::size_t avail, char32_t& cp) {
  const unsigned char b = p[0];
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  std::size_t len = 0;
  char32_t value = 0;
  char32_t min = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2, value = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, value = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, value = b & 0x07, min = 0x10000;
  }
  if (len == 0 || len > avail) {
    cp = kRawByte + b;
    return 1;
  }
  for (std::size_t i = 1; i < len; ++i) {
    if (!IsContinuation(p[i])) {
      cp = kRawByte + b;
      return 1;
    }
    value = (value << 6) | (p[i] & 0x3F);
  }
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    cp = kRawByte + b;
    return 1;
  }
  cp = value;
  return len;
}

char32_t Fold(char32_t cp) {
  if (cp < 0x80) return kAsciiFold[cp];
  if (cp >= kRawByte) return cp;
  return QChar::toCaseFolded(cp);
}

bool IsWordCharacter(char32_t cp) {
  if (cp < 0x80) return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || cp == '_';
  if (cp >= kRawByte) return false;
  return QChar::isLetterOrNumber(cp);
}

// The character that ends just before position end (end > 0).
char32_t CharacterBefore(const unsigned char* text, std::size_t end) {
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && IsContinuation(text[start])) --start;
  char32_t cp = 0;
  if (Decode(text + start, end - start, cp) == end - start) return cp;
  return kRawByte + text[end - 1];
}

// The first byte of a character's UTF-8 form.
unsigned char LeadByte(char32_t cp) {
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  if (cp < 0x800) return static_cast<unsigned char>(0xC0 | (cp >> 6));
  if (cp < 0x10000) return static_cast<unsigned char>(0xE0 | (cp >> 12));
  return static_cast<unsigned char>(0xF0 | (cp >> 18));
}

// For every folded character that other characters fold to: the first
// bytes of those others ("K" and the Kelvin sign for "k"). Taken once from
// every character there is, so that nothing is assumed about the table.
const std::unordered_map<char32_t, std::vector<unsigned char>>& OtherCaseLeads() {
  static const auto leads = [] {
    std::unordered_map<char32_t, std::vector<unsigned char>> map;
    for (char32_t cp = 0; cp < 0x110000; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      const char32_t folded = Fold(cp);
      if (folded == cp) continue;
      auto& bytes = map[folded];
      if (std::find(bytes.begin(), bytes.end(), LeadByte(cp)) == bytes.end()) bytes.push_back(LeadByte(cp));
    }
    return map;
  }();
  return leads;
}

// The bytes a character of the text that folds to `folded` can start with.
std::vector<unsigned char> LeadsOf(char32_t folded) {
  if (folded >= kRawByte) return {static_cast<unsigned char>(folded - kRawByte)};
  std::vector<unsigned char> bytes;
  if (Fold(folded) == folded) bytes.push_back(LeadByte(folded));
  if (const auto it = OtherCaseLeads().find(folded); it != OtherCaseLeads().end())
    for (const unsigned char b : it->second)
      if (std::find(bytes.begin(), bytes.end(), b) == bytes.end()) bytes.push_back(b);
  return bytes;
}

// Whether a character starts at `at` when the text is decoded from its
// start: every byte that is not a continuation byte does; a continuation
// byte does unless a valid sequence begun before it reaches over it.
bool IsCharacterStart(const unsigned char* text, std::size_t size, std::size_t at) {
  if (at == 0 || !IsContinuation(text[at])) return true;
  for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
    const std::size_t lead = at - back;
    if (IsContinuation(text[lead])) continue;
    char32_t cp = 0;
    return lead + Decode(text + lead, size - lead, cp) <= at;
  }
  // No sequence is longer than four bytes.
  return true;
}

constexpr std::size_t kMostLookedFor = 4;

}  // namespace

CaselessPattern::CaselessPattern(std::string_view text, bool wholeWords) : wholeWords_(wholeWords) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    i += Decode(p + i, text.size() - i, cp);
    folded_.push_back(Fold(cp));
    if (cp == '\n') ++lineBreaks_;
  }
  PrepareLookout();
}

void CaselessPattern::PrepareLookout() {
  if (folded_.empty()) return;
  for (const unsigned char b : LeadsOf(folded_[0])) (b < 0x80 ? firstAlone_ : firstLead_).push_back(b);
  if (folded_.size() > 1) secondLead_ = LeadsOf(folded_[1]);
  lookout_ = firstAlone_.size() <= kMostLookedFor && firstLead_.size() <= kMostLookedFor &&
             secondLead_.size() <= kMostLookedFor;
  for (const unsigned char b : firstAlone_) byteRole_[b] |= kFirstAlone;
  for (const unsigned char b : firstLead_) byteRole_[b] |= kFirstLead;
  for (const unsigned char b : secondLead_) byteRole_[b] |= kSecondLead;
}

bool CaselessPattern::MatchAt(const unsigned char* p, std::size_t size, std::size_t at, std::size_t& end) const {
  char32_t cp = 0;
  std::size_t j = at + Decode(p + at, size - at, cp);
  if (Fold(cp) != folded_.front()) return false;
  std::size_t k = 1;
  while (k < folded_.size() && j < size) {
    char32_t next = 0;
    const std::size_t nextLen = Decode(p + j, size - j, next);
    if (Fold(next) != folded_[k]) return false;
    j += nextLen;
    ++k;
  }
  if (k < folded_.size()) return false;
  if (wholeWords_) {
    if (at > 0 && IsWordCharacter(CharacterBefore(p, at))) return false;
    if (j < size) {
      char32_t after = 0;
      Decode(p + j, size - j, after);
      if (IsWordCharacter(after)) return false;
    }
  }
  end = j;
  return true;
}

std::vector<std::pair<std::size_t, std::size_t>> CaselessPattern::FindAll(std::string_view text) const {
  if (!lookout_) return FindAllByScan(text);
  std::vector<std::pair<std::size_t, std::size_t>> found;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const bool needSecond = !secondLead_.empty();
  // Occurrences do not overlap: one found, the search goes on at its end.
  std::size_t resume = 0;
  const auto tryAt = [&](std::size_t at) {
    std::size_t end = 0;
    if (at >= resume && IsCharacterStart(p, size, at) && MatchAt(p, size, at, end)) {
      found.emplace_back(at, end);
      resume = end;
    }
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  // The bytes looked for, each in every lane of a vector.
  struct Lanes {
    __m128i bytes[kMostLookedFor];
    std::size_t count;
  };
  const auto broadcast = [](const std::vector<unsigned char>& bytes) {
    Lanes lanes{};
    lanes.count = bytes.size();
    for (std::size_t n = 0; n < bytes.size(); ++n) lanes.bytes[n] = _mm_set1_epi8(static_cast<char>(bytes[n]));
    return lanes;
  };
  const auto anyOf = [](__m128i block, const Lanes& lanes) {
    __m128i hit = _mm_setzero_si128();
    for (std::size_t n = 0; n < lanes.count; ++n) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(block, lanes.bytes[n]));
    return hit;
  };
  const Lanes aloneBytes = broadcast(firstAlone_), leadBytes = broadcast(firstLead_),
              secondBytes = broadcast(secondLead_);
  // Sixteen positions at a time, with the byte after each.
  for (; i + 17 <= size; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i maybe = anyOf(here, aloneBytes);
    if (needSecond) {
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
      maybe = _mm_and_si128(maybe, anyOf(next, secondBytes));
    }
    maybe = _mm_or_si128(maybe, anyOf(here, leadBytes));
    for (auto bits = static_cast<unsigned>(_mm_movemask_epi8(maybe)); bits != 0; bits &= bits - 1)
      tryAt(i + static_cast<std::size_t>(std::countr_zero(bits)));
  }
#endif
  for (; i < size; ++i) {
    const unsigned char role = byteRole_[p[i]];
    const bool alone = (role & kFirstAlone) && (!needSecond || (i + 1 < size && (byteRole_[p[i + 1]] & kSecondLead)));
    if (alone || (role & kFirstLead)) tryAt(i);
  }
  return found;
}

std::vector<std::pair<std::size_t, std::size_t>> CaselessPattern::FindAllByScan(std::string_view text) const {
  std::vector<std::pair<std::size_t, std::size_t>> found;
  if (folded_.empty()) return found;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const char32_t first = folded_.front();
  std::size_t i = 0;
  while (i < size) {
    // The first character decides almost every position, so test it cheaply.
    char32_t cp;
    std::size_t len;
    if (p[i] < 0x80) {
      cp = kAsciiFold[p[i]];
      len = 1;
    } else {
      len = Decode(p + i, size - i, cp);
      cp = Fold(cp);
    }
    if (cp != first) {
      i += len;
      continue;
    }
    std::size_t j = i + len;
    std::size_t k = 1;
    while (k < folded_.size() && j < size) {
      char32_t next = 0;
      const std::size_t nextLen = Decode(p + j, size - j, next);
      if (Fold(next) != folded_[k]) break;
      j += nextLen;
      ++k;
    }
    if (k == folded_.size()) {
      bool bounded = true;
      if (wholeWords_) {
        if (i > 0 && IsWordCharacter(CharacterBefore(p, i))) bounded = false;
        if (j < size) {
          char32_t after = 0;
          Decode(p + j, size - j, after);
          if (IsWordCharacter(after)) bounded = false;
        }
      }
      if (bounded) {
        found.emplace_back(i, j);
        i = j;
        continue;
      }
    }
    i += len;
  }
  return found;
}

}  // namespace kladdo
