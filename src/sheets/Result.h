// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an operation that can fail gives back: success, or the reason in
// German, worded to be shown to the user as it is. A result is handled or
// dropped with a comment saying why dropping is safe; the compiler warns
// when it is neither.
#include <string>
#include <utility>

namespace kladdo {

class [[nodiscard]] Result {
 public:
  Result() = default;  // success
  static Result Failed(std::string reason) {
    Result r;
    r.reason_ = reason.empty() ? std::string("Unbekannter Fehler.") : std::move(reason);
    return r;
  }
  bool ok() const { return reason_.empty(); }
  // The German reason; empty on success.
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// A text kept as a version: where it went (empty when nothing needed
// keeping), or why it could not be kept.
struct [[nodiscard]] KeptVersion {
  std::string path;
  Result result;
  bool ok() const { return result.ok(); }
  const std::string& reason() const { return result.reason(); }
};

}  // namespace kladdo
