// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Expected texts in the calculator's tests are written with "_" for a space
// and "," for the decimal separator; Shown turns them into what the program
// shows with `sep`.
#include <string>
#include <vector>

namespace kladdo {

inline const std::vector<std::string> kSeparators = {",", "."};

inline std::string Shown(const std::string& text, const std::string& sep) {
  std::string out;
  for (char c : text) {
    if (c == '_') {
      out += ' ';
    } else if (c == ',') {
      out += sep;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace kladdo
