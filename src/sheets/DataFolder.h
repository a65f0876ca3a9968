// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace kladdo {

// The `datenblatt` folder and the names of the files in it.
class DataFolder {
 public:
  static constexpr const char* kFolderName = "datenblatt";

  // Beside the executable when that folder can be written (a portable copy),
  // otherwise in the user's data folder (`<dataHome>/kladdo/datenblatt`).
  static DataFolder Choose(const std::string& executablePath, const std::string& dataHome);

  explicit DataFolder(std::string folder, std::string settingsName, bool fallback = false);

  const std::string& folder() const { return folder_; }
  bool isFallback() const { return fallback_; }
  const std::string& settingsName() const { return settingsName_; }

  // Full path of "01".."10", "99" or "zz" + ".txt". Creates the folder again
  // when it has gone missing.
  std::string SheetFilePath(const std::string& name) const;
  std::string SettingsFilePath() const;

  void EnsureExists() const;

 private:
  std::string folder_;
  std::string settingsName_;
  bool fallback_ = false;
};

// "kladdo" -> "kladdo.ini", "notes" -> "notes.ini", "kladdo.exe" -> "kladdo.ini".
std::string SettingsFileName(const std::string& executableFileName);

// XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute.
std::string UserDataHome();
// XDG_STATE_HOME, or ~/.local/state when it is unset or not absolute.
std::string UserStateHome();

// Folders of a system-wide install (/usr/bin, /usr/local/bin, /opt/…).
bool IsSystemProgramFolder(const std::string& folder);

// The path from the working folder, bytes unchanged ("x.txt" -> "/cwd/x.txt").
std::string AbsolutePath(const std::string& path);

// Folders inside a CMake build folder (a CMakeCache.txt up to three levels up).
bool IsBuildTree(const std::string& folder);

// True when a new file can be created in `folder`.
bool FolderIsWritable(const std::string& folder);

// Makes `folder` (and what is missing above it) when it is not there, and
// makes it the user's alone (0700): it holds copies of notes. False when it
// could not be made.
bool MakePrivateFolder(const std::string& folder);

// Makes what is missing of `folder`, each new folder the user's alone (0700)
// whatever the umask; folders that exist keep their mode. False when it is
// not a folder afterwards.
bool MakePrivateFolders(const std::string& folder);

}  // namespace kladdo
