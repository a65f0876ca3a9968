// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <ctime>
#include <cstdint>

namespace kladdo {

// A file time as one number: nanoseconds since 1970, so that two writes in
// the same second still differ.
inline std::int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace kladdo
