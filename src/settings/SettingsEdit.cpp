// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsEdit.h"

#include <algorithm>

namespace kladdo {

// Sets key and value lines in a text without copying it at each change. Replaced lines lie in a
// map by their start offset, new lines in a list that counts as following the text. FirstEqual,
// Below and Content see the text with those changes laid over it, so each Set finds what earlier
// ones stored. NewText merges everything in one pass.
std::optional<SettingsEdit::Line> SettingsEdit::FirstEqual(const std::string& line) const {
  // In the text: the first line equal to it that keeps its content, unless a
  // replaced line above it now equals it.
  std::size_t at = index_.Find(text_, line);
  while (at != kNoLine && replaced_.count(at)) at = FindLine(text_, line, at + 1, text_.size());
  for (const auto& [start, content] : replaced_) {
    if (start >= at) break;
    if (content == line) return Line{false, start};
  }
  if (at != kNoLine) return Line{false, at};
  const auto added = std::find(added_.begin(), added_.end(), line);
  if (added != added_.end()) return Line{true, static_cast<std::size_t>(added - added_.begin())};
  return std::nullopt;
}

std::optional<SettingsEdit::Line> SettingsEdit::Below(Line line) const {
  if (line.added) {
    if (line.at + 1 < added_.size()) return Line{true, line.at + 1};
    return std::nullopt;
  }
  // A line end that closes the text starts no further line, so after the last text line come the
  // added ones.
  const std::size_t next = NextLineStart(text_, LineEndAt(text_, line.at));
  if (next < text_.size()) return Line{false, next};
  if (!added_.empty()) return Line{true, 0};
  return std::nullopt;
}

std::string_view SettingsEdit::Content(Line line) const {
  if (line.added) return added_[line.at];
  if (const auto replaced = replaced_.find(line.at); replaced != replaced_.end()) return replaced->second;
  return text_.substr(line.at, LineEndAt(text_, line.at) - line.at);
}

bool SettingsEdit::Set(const std::string& keyLine, std::string_view value) {
  const std::optional<Line> key = FirstEqual(keyLine);
  const std::optional<Line> below = key ? Below(*key) : std::nullopt;
  if (below && Content(*below) == value) return false;
  // Dropped only once a change is certain: a Set that finds its value stored already leaves the
  // last raw key in force.
  rawKey_.reset();
  if (!key) {
    Lines parts = SplitLines(keyLine);
    if (parts.size() > 1) rawKey_ = RawKey{added_.size(), parts.size(), keyLine};
    for (std::string& part : parts) added_.push_back(std::move(part));
    added_.emplace_back(value);
  } else if (below) {
    if (below->added)
      added_[below->at] = value;
    else
      replaced_[below->at] = value;
  } else {
    // The key is the very last line, in the text or among the added ones, so a line appended here
    // lands directly below it.
    added_.emplace_back(value);
  }
  changed_ = true;
  return true;
}

std::string SettingsEdit::NewText() const {
  std::size_t size = text_.size() + 2;
  for (const auto& [start, content] : replaced_) size += content.size() + 2;
  for (const std::string& line : added_) size += line.size() + 2;
  std::string out = BigBuffer(size);
  std::size_t at = 0;
  // The map runs by rising offset, so each step copies the stretch before a replaced line and then
  // jumps past that line.
  for (const auto& [start, content] : replaced_) {
    AppendCrLfLines(out, text_.substr(at, start - at));
    out += content;
    out += "\r\n";
    at = NextLineStart(text_, LineEndAt(text_, start));
  }
  AppendCrLfLines(out, text_.substr(at));
  for (std::size_t i = 0; i < added_.size(); ++i) {
    const bool raw = rawKey_ && i == rawKey_->at;
    out += raw ? rawKey_->text : added_[i];
    out += "\r\n";
    if (raw) i += rawKey_->lines - 1;
  }
  return out;
}

}  // namespace kladdo
