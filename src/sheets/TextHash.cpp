// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheets/TextHash.h"

#include <algorithm>
#include <cstring>

namespace kladdo {

namespace {

// Hashes bytes in 32-byte blocks over four 64-bit lanes. Update keeps an incomplete block in the
// buffer until later bytes fill it, so the result depends on the bytes and their order and not on
// how the calls split them. Final mixes the lanes, the length and the buffered rest into a local
// value, so hashing may go on afterwards.
constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kP2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kP3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kP4 = 0x85EBCA77C2B2AE63ULL;

// r must be 1 to 63: with 0 the right shift would be by 64, which is undefined.
inline std::uint64_t Rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

inline std::uint64_t Load64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;  // little-endian machines only give the stored hashes their meaning
}

inline std::uint64_t Round(std::uint64_t acc, std::uint64_t input) {
  acc += input * kP2;
  acc = Rotl(acc, 31);
  return acc * kP1;
}

inline std::uint64_t Avalanche(std::uint64_t h) {
  h ^= h >> 33;
  h *= kP2;
  h ^= h >> 29;
  h *= kP3;
  h ^= h >> 32;
  return h;
}

}  // namespace

TextHasher::TextHasher() : lanes_{kP1 + kP2, kP2, 0, 0 - kP1} {}

void TextHasher::Block(const unsigned char* p) {
  for (int i = 0; i < 4; ++i) lanes_[i] = Round(lanes_[i], Load64(p + 8 * i));
}

void TextHasher::Update(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  total_ += n;
  if (buffered_ > 0) {
    const std::size_t take = std::min(n, sizeof buffer_ - buffered_);
    std::memcpy(buffer_ + buffered_, p, take);
    buffered_ += take;
    p += take;
    n -= take;
    // Still short of a block: the input is used up and the lanes stay as they were.
    if (buffered_ < sizeof buffer_) return;
    Block(buffer_);
    buffered_ = 0;
  }
  while (n >= 32) {
    Block(p);
    p += 32;
    n -= 32;
  }
  if (n > 0) {
    std::memcpy(buffer_, p, n);
    buffered_ = n;
  }
}

std::uint64_t TextHasher::Final() const {
  std::uint64_t h = Rotl(lanes_[0], 1) + Rotl(lanes_[1], 7) + Rotl(lanes_[2], 12) + Rotl(lanes_[3], 18);
  h += total_ * kP4;
  std::size_t i = 0;
  // A rest of 20 bytes goes in as two 8-byte words here and four single bytes below. Bytes of the
  // buffer past buffered_ are stale or unset and must not count.
  for (; i + 8 <= buffered_; i += 8) h = Rotl(h ^ Round(0, Load64(buffer_ + i)), 27) * kP1 + kP4;
  for (; i < buffered_; ++i) h = Rotl(h ^ (buffer_[i] * kP3), 11) * kP1;
  return Avalanche(h);
}

std::uint64_t HashBytes(std::string_view bytes) {
  TextHasher h;
  h.Update(bytes);
  return h.Final();
}

std::uint64_t HashFileText(const Lines& lines) {
  TextHasher h;
  for (const std::string& line : lines) {
    h.Update(line);
    // Without the line end, the lines "ab", "c" and "a", "bc" would hash alike.
    h.Update("\r\n");
  }
  return h.Final();
}

std::uint64_t HashAsFileText(std::string_view fileBytes) {
  return IsNormalFileText(fileBytes) ? HashBytes(fileBytes) : HashFileText(SplitLines(fileBytes));
}

}  // namespace kladdo
