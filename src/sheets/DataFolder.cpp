// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheets/DataFolder.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace kladdo {

// Decides in which folder the notes and settings live and gives out the paths in it. Choose
// prefers a folder beside the program and falls back to one under the given data home when the
// program sits in a system or build folder or the place cannot be written. The path methods create
// the chosen folder again before they return a path in it.
std::string SettingsFileName(const std::string& executableFileName) {
  const std::string& n = executableFileName;
  // A three-letter extension is cut off and "ini" takes its place.
  if (n.size() > 4 && n[n.size() - 4] == '.') return n.substr(0, n.size() - 3) + "ini";
  // Here "kladdo.x86_64" becomes "kladdo.ini". A dot at the start is no extension, so ".exe"
  // becomes ".exe.ini".
  const auto dot = n.rfind('.');
  const std::string base = (dot == std::string::npos || dot == 0) ? n : n.substr(0, dot);
  return base + ".ini";
}

std::string UserDataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG path is passed over, as the XDG base directory rules ask; otherwise the folder
  // would depend on the working directory.
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share";
}

std::string UserStateHome() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/state";
}

// A folder that is there already is set to 0700 too, unlike in MakePrivateFolders, which leaves
// the mode of existing folders alone.
bool MakePrivateFolder(const std::string& folder) {
  std::error_code error;
  if (::access(folder.c_str(), F_OK) != 0) std::filesystem::create_directories(folder, error);
  if (error) return false;
  ::chmod(folder.c_str(), 0700);
  return true;
}

bool MakePrivateFolders(const std::string& folder) {
  std::string path = AbsolutePath(folder);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  // Makes one level at a time: "/a/b" gives "/a", then "/a/b". Starting at 1 skips the root's
  // slash, and at == size takes in the last part.
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    // The chmod follows only a mkdir that succeeded, so parents that were there keep their mode.
    // It also sets the bits a umask may have taken away. A failed mkdir is passed over, as it is
    // normal for existing levels; the stat below decides.
    if (::mkdir(part.c_str(), 0700) == 0) ::chmod(part.c_str(), 0700);
  }
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FolderIsWritable(const std::string& folder) {
  if (!QFileInfo(QString::fromStdString(folder)).isDir()) return false;
  std::string probe = folder + "/.kladdo-probe-XXXXXX";
  // Creating a real file is the test. mkstemp writes the chosen name into probe, which the unlink
  // then needs.
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

bool IsSystemProgramFolder(const std::string& folder) {
  const auto endsWith = [&](const std::string& tail) {
    return folder.size() >= tail.size() && folder.compare(folder.size() - tail.size(), tail.size(), tail) == 0;
  };
  // "/bin" is compared whole, because as an ending it would also match a bin folder in a home
  // directory.
  return endsWith("/usr/bin") || endsWith("/usr/local/bin") || endsWith("/usr/games") || folder == "/bin" ||
         folder.rfind("/opt/", 0) == 0;
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[4096];
  // Without a working directory the path comes back still relative.
  if (!::getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

bool IsBuildTree(const std::string& folder) {
  // A program inside a CMake build folder: "rm -rf build" would take notes
  // kept beside it.
  QDir dir(QString::fromStdString(folder));
  // Looks in the folder itself and in up to three parents.
  for (int up = 0; up < 4; ++up) {
    if (dir.exists(QStringLiteral("CMakeCache.txt"))) return true;
    if (!dir.cdUp()) break;
  }
  return false;
}

DataFolder DataFolder::Choose(const std::string& executablePath, const std::string& dataHome) {
  const QFileInfo exe(QString::fromStdString(executablePath));
  const std::string settingsName = SettingsFileName(exe.fileName().toStdString());
  const std::string exeDir = exe.absolutePath().toStdString();
  const std::string portable = exeDir + "/" + kFolderName;
  // A system-wide install never writes beside itself, even as root, nor does
  // a program still in its build folder.
  if (!IsSystemProgramFolder(exeDir) && !IsBuildTree(exeDir)) {
    // The result can be ignored: FolderIsWritable fails for a folder that could not be made.
    MakePrivateFolders(portable);
    if (FolderIsWritable(portable)) return DataFolder(portable, settingsName, false);
  }

  // The last resort is not probed; the true passed below marks it as the fallback.
  const std::string user = dataHome + "/kladdo/" + kFolderName;
  MakePrivateFolders(user);
  return DataFolder(user, settingsName, true);
}

DataFolder::DataFolder(std::string folder, std::string settingsName, bool fallback)
    : folder_(std::move(folder)), settingsName_(std::move(settingsName)), fallback_(fallback) {}

void DataFolder::EnsureExists() const { MakePrivateFolders(folder_); }

// Takes the name without its extension, so "01" gives a path ending in "/01.txt".
std::string DataFolder::SheetFilePath(const std::string& name) const {
  EnsureExists();
  return folder_ + "/" + name + ".txt";
}

std::string DataFolder::SettingsFilePath() const {
  EnsureExists();
  return folder_ + "/" + settingsName_;
}

}  // namespace kladdo
