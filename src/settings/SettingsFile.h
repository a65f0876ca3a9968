// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file: remembered values stored as pairs of a key line
// ("|°key°|") and the value line directly below it. Every call loads the
// file anew and every write rewrites the whole file; nothing is cached.
// No call reports a failure: a value that cannot be read counts as missing,
// a write that cannot be done leaves the file as it was.
#include <functional>
#include <string>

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

// "|°" + key + "°|", the degree sign as its two UTF-8 bytes.
std::string SettingKeyLine(const std::string& key);

// Index of the first line equal to the key line, or -1. Every line takes
// part, value lines too: the file is not read in pairs.
int FindSettingLine(const Lines& list, const std::string& key);

// Optional '-' followed by decimal digits, within the signed 32-bit range;
// anything else (blanks, '+', empty text, overflow) gives -1.
int ParseSettingInt(const std::string& text);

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

 private:
  std::function<std::string()> pathProvider_;
};

}  // namespace kladdo
