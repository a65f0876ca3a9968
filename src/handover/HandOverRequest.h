// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a second start sends the running copy over the local socket, judged
// as it arrives: "raise\n" (come to the front) or "open\n<absolute path>\n".
// Anything else is no request: whatever a socket brings is only data.
#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

namespace kladdo {

// A path is at most PATH_MAX bytes; the words around it are few.
inline constexpr std::size_t kMaxHandOverRequest = PATH_MAX + 16;

struct HandOverRequest {
  enum class Kind {
    Incomplete,  // the beginning of a request: wait for more
    Raise,
    Open,
    Invalid,  // can never become a request: drop the connection
  };
  Kind kind = Kind::Invalid;
  // With Open: the path's bytes as sent (absolute, never empty, no LF or NUL).
  std::string path;
};

// Judges the bytes received so far: exactly one request and nothing after it.
// More than kMaxHandOverRequest bytes are Invalid, unread.
HandOverRequest ParseHandOverRequest(std::string_view bytes);

// What a second start sends for a file; an empty file asks only to come to
// the front.
std::string HandOverBytes(const std::string& file);

}  // namespace kladdo
