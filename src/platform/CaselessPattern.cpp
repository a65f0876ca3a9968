// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CaselessPattern.h"

#include <QChar>
#include <array>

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

}  // namespace

CaselessPattern::CaselessPattern(std::string_view text, bool wholeWords) : wholeWords_(wholeWords) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    i += Decode(p + i, text.size() - i, cp);
    folded_.push_back(Fold(cp));
    if (cp == '\n') ++lineBreaks_;
  }
}

std::vector<std::pair<std::size_t, std::size_t>> CaselessPattern::FindAll(std::string_view text) const {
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
