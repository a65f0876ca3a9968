// SPDX-License-Identifier: GPL-3.0-or-later
#include "handover/HandOverRequest.h"

namespace kladdo {

namespace {

constexpr std::string_view kRaise = "raise\n";
constexpr std::string_view kOpen = "open\n";

}  // namespace

HandOverRequest ParseHandOverRequest(std::string_view bytes) {
  using Kind = HandOverRequest::Kind;
  if (bytes.size() > kMaxHandOverRequest) return {Kind::Invalid, {}};
  if (kRaise.starts_with(bytes)) return {bytes == kRaise ? Kind::Raise : Kind::Incomplete, {}};
  if (kOpen.starts_with(bytes)) return {Kind::Incomplete, {}};
  if (!bytes.starts_with(kOpen)) return {Kind::Invalid, {}};
  const std::string_view rest = bytes.substr(kOpen.size());
  // A relative path would be taken from the running copy's folder: another file.
  if (rest.front() != '/') return {Kind::Invalid, {}};
  // A NUL would cut the path short where the system reads it.
  const std::size_t end = rest.find_first_of(std::string_view("\n\0", 2));
  if (end == std::string_view::npos) return {bytes.size() < kMaxHandOverRequest ? Kind::Incomplete : Kind::Invalid, {}};
  if (rest[end] != '\n' || end + 1 != rest.size()) return {Kind::Invalid, {}};
  return {Kind::Open, std::string(rest.substr(0, end))};
}

std::string HandOverBytes(const std::string& file) {
  return file.empty() ? std::string(kRaise) : std::string(kOpen) + file + "\n";
}

}  // namespace kladdo
