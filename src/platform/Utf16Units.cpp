// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Utf16Units.h"

#include <cstdint>
#include <cstring>

namespace kladdo::utf16 {

namespace {

// Splits bytes into UTF-8 characters and tells how many UTF-16 units each takes. CharAt judges a
// single character; CountUnits and Decode both step through their data with it, so broken bytes
// weigh the same in both. CountUnits also looks at bytes past its end, while Decode sees only its
// own range.
constexpr char32_t kReplacement = 0xFFFD;
constexpr Char kInvalid{1, 1, kReplacement, true};

}  // namespace

Char CharAt(const unsigned char* s, std::size_t n) {
  const unsigned b0 = s[0];
  if (b0 < 0x80) return {1, 1, b0, false};
  // A stray trail byte, 0xC0, 0xC1 or anything above 0xF4 gets width 1 and so is invalid. An
  // invalid result takes one byte only, so reading resumes at the very next byte. E2 82 AC has
  // width 3 and gives 0x2000 + 0x80 + 0x2C = U+20AC.
  const std::size_t width = b0 < 0xC2 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : b0 < 0xF5 ? 4 : 1;
  if (width == 1 || width > n || !IsTrail(s[1])) return kInvalid;
  const unsigned b1 = s[1];
  if (width == 2) return {2, 1, ((b0 & 0x1Fu) << 6) | (b1 & 0x3Fu), false};
  if (!IsTrail(s[2])) return kInvalid;
  const unsigned b2 = s[2];
  if (width == 3) {
    if (b0 == 0xE0 && b1 < 0xA0) return kInvalid;   // overlong
    if (b0 == 0xED && b1 >= 0xA0) return kInvalid;  // a surrogate
    return {3, 1, ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu), false};
  }
  if (!IsTrail(s[3])) return kInvalid;
  const unsigned b3 = s[3];
  // Scintilla takes a four-byte ...FFFE or ...FFFF as one character before
  // looking at its range.
  const bool nonCharacter = (b1 & 0x0F) == 0x0F && b2 == 0xBF && (b3 == 0xBE || b3 == 0xBF);
  if (!nonCharacter && b0 == 0xF4 && b1 > 0x8F) return kInvalid;  // beyond U+10FFFF
  if (!nonCharacter && b0 == 0xF0 && b1 < 0x90) return kInvalid;  // overlong
  const char32_t code = ((b0 & 0x07u) << 18) | ((b1 & 0x3Fu) << 12) | ((b2 & 0x3Fu) << 6) | (b3 & 0x3Fu);
  // Out of range is possible only through the nonCharacter exception: F0 8F BF BE gives 0xFFFE,
  // marked invalid yet still four bytes and two units.
  return {4, 2, code, code < 0x10000 || code > 0x10FFFF};
}

Count CountUnits(const char* data, std::size_t n, const char* after, std::size_t afterLength) {
  const auto* s = reinterpret_cast<const unsigned char*>(data);
  Count count;
  // Starts low enough that the test at the end fails even for n = 0, where it compares with -3.
  long invalidLead = -8;  // where the last lead byte read as a byte of its own is
  std::size_t i = 0;
  // Whole characters inside the data: ASCII eight bytes at a time.
  while (i + 4 <= n) {
    if (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, s + i, 8);
      if (!(word & 0x8080808080808080ull)) {
        i += 8;
        count.units += 8;
        continue;
      }
    }
    const Char c = CharAt(s + i, n - i);
    if (c.invalid && c.bytes == 1 && IsLead(s[i])) invalidLead = static_cast<long>(i);
    i += static_cast<std::size_t>(c.bytes);
    count.units += c.units;
  }
  // The last few bytes, read together with the ones that follow.
  unsigned char tail[8] = {};
  // At most 3 bytes remain here, so with 3 more from `after` the tail uses 6 of its 8.
  const std::size_t rest = n - i;
  const std::size_t ahead = afterLength < 3 ? afterLength : 3;
  std::memcpy(tail, s + i, rest);
  if (ahead) std::memcpy(tail + rest, after, ahead);
  std::size_t j = 0;
  while (j < rest) {
    const Char c = CharAt(tail + j, rest + ahead - j);
    // Data ending in E2 82 with AC following: the character needs 3 bytes but rest is 2, so
    // boundary stays before E2.
    if (j + static_cast<std::size_t>(c.bytes) > rest) {
      count.loose = true;
      break;
    }
    if (c.invalid && c.bytes == 1 && IsLead(tail[j])) invalidLead = static_cast<long>(i + j);
    j += static_cast<std::size_t>(c.bytes);
    count.units += c.units;
  }
  count.boundary = static_cast<long>(i + j);
  // A character has at most four bytes, so only a lead among the last three could reach past n.
  if (invalidLead >= static_cast<long>(n) - 3) count.loose = true;
  return count;
}

QString Decode(const char* data, std::size_t n) {
  const auto* s = reinterpret_cast<const unsigned char*>(data);
  // No character has more units than bytes.
  QString text(static_cast<qsizetype>(n), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  char16_t* const begin = out;
  std::size_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      *out++ = s[i++];
      continue;
    }
    const Char c = CharAt(s + i, n - i);
    i += static_cast<std::size_t>(c.bytes);
    // An invalid single byte comes this way too, its code being U+FFFD already.
    if (c.units == 1) {
      *out++ = static_cast<char16_t>(c.code);
    } else if (c.invalid) {
      *out++ = static_cast<char16_t>(kReplacement);
      *out++ = static_cast<char16_t>(kReplacement);
    } else {
      *out++ = QChar::highSurrogate(c.code);
      *out++ = QChar::lowSurrogate(c.code);
    }
  }
  text.resize(out - begin);
  return text;
}

}  // namespace kladdo::utf16
