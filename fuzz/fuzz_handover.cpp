// SPDX-License-Identifier: GPL-3.0-or-later
// The request a second start sends the running copy. The first input byte
// says whether the rest is also stretched past the length limit (repeated);
// every input is also fed byte by byte, as a socket may bring it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "handover/HandOverRequest.h"

namespace {

using Kind = kladdo::HandOverRequest::Kind;
constexpr std::size_t kLimit = kladdo::kMaxHandOverRequest;
constexpr std::string_view kRaise = "raise\n";
constexpr std::string_view kOpen = "open\n";

// The rule, written apart from the parser: a whole request is "raise\n" or
// "open\n", a path starting with '/' free of LF and NUL, and "\n"; no more
// than kLimit bytes. A beginning is whatever a whole request starts with.
bool IsWhole(std::string_view s) {
  if (s.size() > kLimit) return false;
  if (s == kRaise) return true;
  if (s.substr(0, kOpen.size()) != kOpen || s.size() < kOpen.size() + 2 || s.back() != '\n') return false;
  const std::string_view path = s.substr(kOpen.size(), s.size() - kOpen.size() - 1);
  if (path[0] != '/') return false;
  for (const char c : path) {
    if (c == '\n' || c == '\0') return false;
  }
  return true;
}

bool IsBeginning(std::string_view s) {
  if (s.size() >= kLimit) return false;  // no room left for the line end
  if (kRaise.substr(0, s.size()) == s || kOpen.substr(0, s.size()) == s) return true;
  if (s.substr(0, kOpen.size()) != kOpen) return false;
  const std::string_view path = s.substr(kOpen.size());
  if (path[0] != '/') return false;
  for (const char c : path) {
    if (c == '\n' || c == '\0') return false;
  }
  return true;
}

void Check(std::string_view bytes) {
  const kladdo::HandOverRequest r = kladdo::ParseHandOverRequest(bytes);
  switch (r.kind) {
    case Kind::Raise:
      FUZZ_CHECK(bytes == kRaise);
      FUZZ_CHECK(r.path.empty());
      break;
    case Kind::Open:
      FUZZ_CHECK(IsWhole(bytes) && bytes != kRaise);
      // The path is the bytes between the words, as they were sent.
      FUZZ_CHECK(!r.path.empty() && r.path[0] == '/');
      FUZZ_CHECK(r.path.find('\n') == std::string::npos && r.path.find('\0') == std::string::npos);
      FUZZ_CHECK(std::string(kOpen) + r.path + "\n" == bytes);
      FUZZ_CHECK(kladdo::HandOverBytes(r.path) == bytes);
      break;
    case Kind::Incomplete:
      FUZZ_CHECK(IsBeginning(bytes) && !IsWhole(bytes));
      FUZZ_CHECK(r.path.empty());
      break;
    case Kind::Invalid:
      FUZZ_CHECK(!IsWhole(bytes) && !IsBeginning(bytes));
      FUZZ_CHECK(r.path.empty());
      break;
  }
  // Past the limit nothing counts, and what lies beyond is not looked at.
  if (bytes.size() > kLimit) {
    FUZZ_CHECK(r.kind == Kind::Invalid);
    FUZZ_CHECK(kladdo::ParseHandOverRequest(bytes.substr(0, kLimit + 1)).kind == Kind::Invalid);
  }
}

// Fed as it may arrive: only a beginning is waited on, what was given up
// stays given up, and the last judgement is the one of the whole.
void CheckGrowing(std::string_view bytes) {
  bool dropped = false;
  // The kinds change within the first few bytes and at line ends; a long
  // path in between only keeps a request open.
  for (std::size_t n = 0; n <= bytes.size() && n <= 512; ++n) {
    const Kind kind = kladdo::ParseHandOverRequest(bytes.substr(0, n)).kind;
    if (dropped) FUZZ_CHECK(kind == Kind::Invalid);
    if (n < bytes.size() && (kind == Kind::Raise || kind == Kind::Open)) {
      // A request with more after it is no request.
      FUZZ_CHECK(kladdo::ParseHandOverRequest(bytes).kind == Kind::Invalid);
      return;
    }
    dropped = kind == Kind::Invalid;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  Check(input);
  CheckGrowing(input);
  if ((data[0] & 1) && !input.empty()) {
    // Stretched to around the limit: the line end may fall just inside or
    // just outside it.
    std::string stretched(input.substr(0, input.size() / 2 + 1));
    const std::string_view fill = input.substr(stretched.size());
    const std::size_t target = kLimit - 8 + data[0] % 16;
    while (!fill.empty() && stretched.size() + fill.size() < target) stretched += fill;
    if (fill.empty()) stretched.resize(target, '/');
    stretched += input.substr(input.size() / 2 + 1);
    Check(stretched);
    Check("open\n/" + stretched.substr(0, target - 7) + "\n");
  }
  return 0;
}
