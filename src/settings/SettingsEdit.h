// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Values stored into the settings file's text one after the other, each as a
// write of its own would find the file, and the new text made once at the
// end: a big file costs one copy, however many values change.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "settings/KeyLines.h"
#include "sheets/LineFile.h"

namespace kladdo {

class SettingsEdit {
 public:
  // `index` finds key lines in `text`; both must outlive the edit.
  SettingsEdit(std::string_view text, KeyLineIndex& index) : text_(text), index_(index) {}

  // `value` is one line. False when it is stored there already.
  bool Set(const std::string& keyLine, std::string_view value);
  bool changed() const { return changed_; }

  // The text with every value set, each line followed by CR LF.
  std::string NewText() const;

 private:
  // A line of the text (`at` its start) or one added below it (`at` its index).
  struct Line {
    bool added = false;
    std::size_t at = 0;
  };
  std::optional<Line> FirstEqual(const std::string& line) const;
  std::optional<Line> Below(Line line) const;
  std::string_view Content(Line line) const;

  std::string_view text_;
  KeyLineIndex& index_;
  std::map<std::size_t, std::string> replaced_;  // by the start of the line they replace
  Lines added_;
  // A key line with a line end in it, added by the last change: written as
  // it came, it is read back as the lines in added_ from `at` on; a later
  // change writes those lines instead, as a rewrite of the file would.
  struct RawKey {
    std::size_t at = 0, lines = 0;
    std::string text;
  };
  std::optional<RawKey> rawKey_;
  bool changed_ = false;
};

}  // namespace kladdo
