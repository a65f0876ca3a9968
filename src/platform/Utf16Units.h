// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UTF-16 code units of the editor's bytes, counted exactly as Scintilla's
// UTF-16 line index counts them, so that offsets from the index and offsets
// counted here always agree. A byte that is not part of valid UTF-8 is one
// unit (read as U+FFFD); a four-byte character is two units (a surrogate
// pair). Scintilla's own SCI_COUNTCODEUNITS differs from its index for the
// non-characters U+FFFE and U+FFFF (it counts their bytes one by one), so it
// is not used.
#include <QString>
#include <cstddef>

namespace kladdo::utf16 {

struct Char {
  int bytes = 1;      // 1 to 4
  int units = 1;      // 1, or 2 for a four-byte character
  char32_t code = 0;  // what the character reads as
  bool invalid = false;
};

// The character that starts at s, with n > 0 bytes readable from there.
Char CharAt(const unsigned char* s, std::size_t n);

// True for a byte that may lead a multi-byte character, and so may turn
// into part of one when bytes after it change.
inline bool IsLead(unsigned char b) { return b >= 0xC2 && b <= 0xF4; }
inline bool IsTrail(unsigned char b) { return (b & 0xC0) == 0x80; }

struct Count {
  long units = 0;      // of the characters that end at or before the end
  long boundary = 0;   // where the last of them ends (the end, unless one straddles it)
  bool loose = false;  // a character straddles the end, or a byte just before it might still join later bytes
};

// Counts the characters of data[0, n). `after` holds up to three bytes that
// follow (in the same line), needed to see whether the last character ends
// at n or reaches over it.
Count CountUnits(const char* data, std::size_t n, const char* after, std::size_t afterLength);

// The characters of data[0, n), each as many units as it counts.
QString Decode(const char* data, std::size_t n);

}  // namespace kladdo::utf16
