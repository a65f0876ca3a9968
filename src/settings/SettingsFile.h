// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file: remembered values stored as pairs of a key line
// ("|°key°|") and the value line directly below it. The file is read once
// and again only when it changed on disk (another program, a sync tool),
// and kept as its bytes, searched where they lie (KeyLines.h); every write
// that changes a value rewrites the whole file.
// No call reports a failure: a value that cannot be read counts as missing,
// a write that cannot be done leaves the file as it was.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/KeyLines.h"
#include "sheets/LineFile.h"

namespace kladdo {

// Keys in use. Comparisons respect letter case.
inline constexpr char kKeyFontSize[] = "form1.synedit1.font.size";
inline constexpr char kKeyTop[] = "form1.top";
inline constexpr char kKeyLeft[] = "form1.left";
inline constexpr char kKeyHeight[] = "form1.height";
inline constexpr char kKeyWidth[] = "form1.width";
inline constexpr char kKeyEditorWidth[] = "form1.synedit1.width";
inline constexpr char kKeySaveAs[] = "datei_save_as";
inline constexpr char kKeySearchText[] = "Suchtext";
// Beside the window's keys: the computer that wrote them (see WindowPlace.h).
inline constexpr char kKeyPlaceComputer[] = "form1.rechner";

// Keys and values, in the order they are stored.
using SettingValues = std::vector<std::pair<std::string, std::string>>;

// "|°" + key + "°|", the degree sign as its two UTF-8 bytes.
std::string SettingKeyLine(const std::string& key);

// Index of the first line equal to the key line, or -1. Every line takes
// part, value lines too: the file is not read in pairs.
int FindSettingLine(const Lines& list, const std::string& key);

// Optional '-' followed by decimal digits, within the signed 32-bit range;
// anything else (blanks, '+', empty text, overflow) gives -1.
int ParseSettingInt(std::string_view text);

class SettingsFile {
 public:
  // `pathProvider` is asked for the file's path on every call, so that a
  // provider that re-creates the data folder gets to do so each time.
  explicit SettingsFile(std::function<std::string()> pathProvider);

  // The value under `key`, or the empty text.
  std::string ReadSetting(const std::string& key) const;
  // The value as a number, or -1 (also for a stored -1).
  int ReadIntSetting(const std::string& key) const;

  // Stores `value` under `key`: in place when the key exists, otherwise as a
  // new pair at the end. A value is one line: it is cut at its first CR or LF.
  void WriteSetting(const std::string& key, const std::string& value);
  void WriteIntSetting(const std::string& key, int value);
  // The file WriteSetting would leave for each pair in turn, byte for byte,
  // written once: a window closing stores a dozen values, and a big file
  // must not be written a dozen times.
  void WriteSettings(const SettingValues& values);

  // How often the file was read from disk and written: for tests and measurements.
  std::uint64_t readsFromDisk() const { return reads_; }
  std::uint64_t writesToDisk() const { return writes_; }

 private:
  // The file as last read or written, and how it stood on disk then.
  struct Loaded {
    bool valid = false;
    bool readable = false;  // false: there but unreadable (a folder, an I/O error)
    std::string path;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t mtimeNs = 0, ctimeNs = 0;
    std::string text;  // the bytes as they are on disk
  };
  // The file's text now; null when it is missing or unreadable
  // (`unreadable` tells which).
  const std::string* Load(const std::string& path, bool& unreadable) const;
  void Remember(const std::string& path, std::string text) const;
  void Forget() const;
  // The line below the first key line of `key`; empty when there is none.
  std::string_view ValueOf(const std::string& text, const std::string& key) const;

  std::function<std::string()> pathProvider_;
  mutable Loaded loaded_;
  // Where the key lines are in loaded_.text.
  mutable KeyLineIndex index_;
  mutable std::uint64_t reads_ = 0;
  std::uint64_t writes_ = 0;
};

}  // namespace kladdo
