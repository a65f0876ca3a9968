// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>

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

int ParseSettingInt(const std::string& text) {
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

SettingsFile::SettingsFile(std::function<std::string()> pathProvider)
    : pathProvider_(std::move(pathProvider)) {}

// Only a file that does not exist counts as empty. A file that is there but
// cannot be read (a folder in its place, a link loop, an I/O error) must not
// be overwritten by a write that would keep just one pair of it.
const Lines* SettingsFile::Load(bool& unreadable) const {
  unreadable = false;
  const std::string path = pathProvider_();
  struct stat st {};
  if (!Stat(path, st)) {
    loaded_ = Loaded{};
    unreadable = errno != ENOENT && errno != ENOTDIR;
    return nullptr;
  }
  const bool same = loaded_.valid && loaded_.path == path && loaded_.device == st.st_dev &&
                    loaded_.inode == st.st_ino && loaded_.size == static_cast<std::uint64_t>(st.st_size) &&
                    loaded_.mtimeNs == Nanoseconds(st.st_mtim) && loaded_.ctimeNs == Nanoseconds(st.st_ctim);
  if (!same) {
    ++reads_;
    Lines lines;
    const bool read = LoadLines(path, lines).ok();
    loaded_ = Loaded{true, read, path, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::uint64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim),
                     read ? std::move(lines) : Lines{}};
  }
  unreadable = !loaded_.readable;
  return loaded_.readable ? &loaded_.lines : nullptr;
}

void SettingsFile::Remember(const std::string& path, Lines lines) const {
  struct stat st {};
  if (!Stat(path, st)) {
    loaded_ = Loaded{};
    return;
  }
  loaded_ = Loaded{true, true, path, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::uint64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim),
                   std::move(lines)};
}

std::string SettingsFile::ReadSetting(const std::string& key) const {
  bool unreadable = false;
  const Lines* list = Load(unreadable);
  if (!list) return {};
  const int i = FindSettingLine(*list, key);
  if (i < 0) return {};
  const auto next = static_cast<std::size_t>(i) + 1;
  return next < list->size() ? (*list)[next] : std::string();
}

int SettingsFile::ReadIntSetting(const std::string& key) const { return ParseSettingInt(ReadSetting(key)); }

void SettingsFile::WriteSetting(const std::string& key, const std::string& value) {
  bool unreadable = false;
  const Lines* loaded = Load(unreadable);
  if (unreadable) return;
  Lines list = loaded ? *loaded : Lines{};
  const std::string path = pathProvider_();

  // A line end inside the value would start a line of its own and shift
  // every pair below it; only the first line is kept.
  const std::string line = value.substr(0, value.find_first_of("\r\n"));
  std::size_t i = list.size();
  if (const int found = FindSettingLine(list, key); found >= 0) i = static_cast<std::size_t>(found);
  // A value that is stored already is not written again: in a synced folder
  // every needless write is a change the other computers must take.
  if (i + 1 < list.size() && list[i + 1] == line) return;
  while (list.size() <= i + 1) list.emplace_back();
  list[i] = SettingKeyLine(key);
  list[i + 1] = line;

  // A failed save leaves the old file, and a remembered value is not worth
  // a message: the next read takes the file as it is.
  // A key with a line end in it reads back as more lines than it was
  // written as: then the next call reads the file again.
  if (SaveLines(path, list).ok() && key.find_first_of("\r\n") == std::string::npos)
    Remember(path, std::move(list));
  else
    loaded_ = Loaded{};
}

void SettingsFile::WriteIntSetting(const std::string& key, int value) {
  WriteSetting(key, std::to_string(value));
}

}  // namespace kladdo
