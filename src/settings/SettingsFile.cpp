// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>

#include "settings/SettingsEdit.h"
#include "sheets/FileStamp.h"

namespace kladdo {
namespace {

bool Stat(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

}  // namespace

std::string SettingKeyLine(const std::string& key) { return "|\xC2\xB0" + key + "\xC2\xB0|"; }

int FindSettingLine(const Lines& list, const std::string& key) {
  const std::string keyLine = SettingKeyLine(key);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == keyLine) return static_cast<int>(i);
  }
  return -1;
}

int ParseSettingInt(std::string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  if (i == text.size()) return -1;
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    if (value > limit) return -1;
  }
  return static_cast<int>(negative ? -value : value);
}

namespace {

// The keys a run asks at its start: a big file is searched once for all of them.
std::vector<std::string> KeyLinesInUse() {
  std::vector<std::string> lines;
  for (const char* key : {kKeyPlaceComputer, kKeyTop, kKeyLeft, kKeyHeight, kKeyWidth, kKeyEditorWidth, kKeyFontSize,
                          kKeySaveAs, kKeySearchText})
    lines.push_back(SettingKeyLine(key));
  return lines;
}

}  // namespace

SettingsFile::SettingsFile(std::function<std::string()> pathProvider)
    : pathProvider_(std::move(pathProvider)), index_(KeyLinesInUse()) {}

// Only a file that does not exist counts as empty. A file that is there but
// cannot be read (a folder in its place, a link loop, an I/O error) must not
// be overwritten by a write that would keep just one pair of it.
const std::string* SettingsFile::Load(const std::string& path, bool& unreadable) const {
  unreadable = false;
  struct stat st {};
  if (!Stat(path, st)) {
    const int err = errno;
    Forget();
    unreadable = err != ENOENT && err != ENOTDIR;
    return nullptr;
  }
  const bool same = loaded_.valid && loaded_.path == path && loaded_.device == st.st_dev &&
                    loaded_.inode == st.st_ino && loaded_.size == static_cast<std::uint64_t>(st.st_size) &&
                    loaded_.mtimeNs == Nanoseconds(st.st_mtim) && loaded_.ctimeNs == Nanoseconds(st.st_ctim);
  if (!same) {
    ++reads_;
    Forget();
    std::string text;
    const bool read = ReadFileBytes(path, text).ok();
    loaded_ = Loaded{true, read, path, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::uint64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim),
                     read ? std::move(text) : std::string()};
  }
  unreadable = !loaded_.readable;
  return loaded_.readable ? &loaded_.text : nullptr;
}

void SettingsFile::Remember(const std::string& path, std::string text) const {
  Forget();
  struct stat st {};
  if (!Stat(path, st)) return;
  loaded_ = Loaded{true, true, path, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::uint64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim),
                   std::move(text)};
}

void SettingsFile::Forget() const {
  loaded_ = Loaded{};
  index_.Reset();
}

std::string_view SettingsFile::ValueOf(const std::string& text, const std::string& key) const {
  const std::string keyLine = SettingKeyLine(key);
  const std::size_t at = index_.Find(text, keyLine);
  if (at == kNoLine) return {};
  const std::size_t value = NextLineStart(text, at + keyLine.size());
  return std::string_view(text).substr(value, LineEndAt(text, value) - value);
}

std::string SettingsFile::ReadSetting(const std::string& key) const {
  bool unreadable = false;
  const std::string* text = Load(pathProvider_(), unreadable);
  return text ? std::string(ValueOf(*text, key)) : std::string();
}

int SettingsFile::ReadIntSetting(const std::string& key) const {
  bool unreadable = false;
  const std::string* text = Load(pathProvider_(), unreadable);
  return ParseSettingInt(text ? ValueOf(*text, key) : std::string_view());
}

void SettingsFile::WriteSetting(const std::string& key, const std::string& value) { WriteSettings({{key, value}}); }

void SettingsFile::WriteIntSetting(const std::string& key, int value) {
  WriteSetting(key, std::to_string(value));
}

void SettingsFile::WriteSettings(const SettingValues& values) {
  const std::string path = pathProvider_();
  bool unreadable = false;
  const std::string* loaded = Load(path, unreadable);
  if (unreadable) return;
  SettingsEdit edit(loaded ? std::string_view(*loaded) : std::string_view(), index_);
  // A line end inside a value would start a line of its own and shift
  // every pair below it; only the first line is kept. A value that is
  // stored already is not written again: in a synced folder every needless
  // write is a change the other computers must take.
  for (const auto& [key, value] : values)
    edit.Set(SettingKeyLine(key), std::string_view(value).substr(0, value.find_first_of("\r\n")));
  if (!edit.changed()) return;

  // A failed save leaves the old file, and a remembered value is not worth
  // a message: the next read takes the file as it is.
  std::string text = edit.NewText();
  if (WriteFileAtomic(path, text).ok()) {
    ++writes_;
    Remember(path, std::move(text));
  } else {
    Forget();
  }
}

}  // namespace kladdo
