// SPDX-License-Identifier: GPL-3.0-or-later
// Writing files so that a crash or a full disk leaves the old text or the new
// one, never half of it.
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <functional>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sheets/LineFile.h"
#include "sheets/OwnLinks.h"

namespace kladdo {
namespace {

std::function<bool(const std::string&)>& WriteFault() {
  static std::function<bool(const std::string&)> fault;
  return fault;
}

// Notes are private: a file Kladdo makes is its user's alone, whatever the
// umask says.
constexpr mode_t kNewFileMode = 0600;

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

struct PendingWrite {
  std::string path;    // as the caller named it, for messages
  std::string target;  // the file that is replaced (a link's final target)
  std::string temp;
  int fd = -1;
  std::string error;
  // A copy of a sheet (a version, a backup, a recovery copy): the user's
  // alone, even where an older copy of that name was open to others.
  bool privateCopy = false;
  // Written into the file itself: it has more names than one (hard links),
  // or its folder takes no new file while the file may be written.
  bool inPlace = false;
  std::string_view data;

  void Fail(const std::string& reason) {
    error = "Die Datei \"" + path + "\" konnte nicht gespeichert werden: " + reason;
  }
  void Discard() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!temp.empty()) ::unlink(temp.c_str());
    temp.clear();
  }
};

// Writes the data into a new file beside the target; nothing is replaced yet.
void Prepare(const std::string& path, std::string_view data, PendingWrite& w) {
  w.path = path;
  if (Result links = MayWriteThroughLinks(path); !links.ok()) return w.Fail(links.reason());
  const QFileInfo info(QString::fromStdString(path));
  w.target = path;
  if (info.isSymLink()) {
    // Follow the whole chain, so that every link stays a link.
    const QString canonical = info.canonicalFilePath();
    w.target = (canonical.isEmpty() ? info.symLinkTarget() : canonical).toStdString();
  }
  if (QFileInfo(QString::fromStdString(w.target)).isDir()) return w.Fail("Dort liegt ein Ordner.");
  // A file its owner made read-only is left alone, as any editor would.
  if (::access(w.target.c_str(), F_OK) == 0 && ::access(w.target.c_str(), W_OK) != 0)
    return w.Fail("Die Datei ist schreibgeschützt.");
  const std::string name = w.target.substr(w.target.rfind('/') + 1);
  struct stat existing {};
  const bool exists = ::stat(w.target.c_str(), &existing) == 0;
  if (exists && S_ISREG(existing.st_mode) && existing.st_nlink > 1) {
    w.inPlace = true;
    w.data = data;
    return;
  }
  w.temp = FolderOf(w.target) + "/." + name + ".neu-XXXXXX";
  w.fd = ::mkstemp(w.temp.data());
  if (w.fd < 0) {
    const int err = errno;
    w.temp.clear();
    if (exists && (err == EACCES || err == EPERM) && ::access(w.target.c_str(), W_OK) == 0) {
      w.inPlace = true;
      w.data = data;
      return;
    }
    if (err == EACCES || err == EPERM)
      return w.Fail("Im Ordner \"" + FolderOf(w.target) + "\" dürfen keine Dateien angelegt werden.");
    // A folder that is there but takes no files (/proc, /sys) answers "no such file".
    struct stat folder {};
    if (err == ENOENT && ::stat(FolderOf(w.target).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode))
      return w.Fail("Im Ordner \"" + FolderOf(w.target) + "\" können keine Dateien angelegt werden.");
    return w.Fail(SystemError(err));
  }
  struct stat old {};
  if (!w.privateCopy && ::stat(w.target.c_str(), &old) == 0) {
    ::fchmod(w.fd, old.st_mode & 07777);
    if (::fchown(w.fd, old.st_uid, old.st_gid) != 0) { /* only root may; the mode is what matters */ }
  } else {
    ::fchmod(w.fd, kNewFileMode);
  }
  const bool fault = WriteFault() && WriteFault()(path);
  std::size_t left = fault ? data.size() / 2 : data.size();
  const char* p = data.data();
  while (left > 0) {
    const ssize_t n = ::write(w.fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return w.Fail(SystemError(n < 0 ? errno : ENOSPC));
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (fault) w.Fail(SystemError(ENOSPC));
}

void WriteInPlace(PendingWrite& w) {
  const int fd = ::open(w.target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return w.Fail(SystemError(errno));
  if (w.privateCopy) ::fchmod(fd, kNewFileMode);
  std::string_view left = WriteFault() && WriteFault()(w.path) ? w.data.substr(0, w.data.size() / 2) : w.data;
  const bool fault = left.size() != w.data.size();
  while (!left.empty()) {
    const ssize_t n = ::write(fd, left.data(), left.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      ::close(fd);
      return w.Fail(SystemError(err));
    }
    left.remove_prefix(static_cast<std::size_t>(n));
  }
  if (fault || ::ftruncate(fd, static_cast<off_t>(w.data.size())) != 0 || ::fdatasync(fd) != 0) {
    const int err = fault ? ENOSPC : errno;
    ::close(fd);
    return w.Fail(SystemError(err));
  }
  if (::close(fd) != 0) w.Fail(SystemError(errno));
}

}  // namespace

namespace {

std::vector<Result> WriteAll(const std::vector<std::pair<std::string, std::string_view>>& files, bool privateCopies) {
  std::vector<PendingWrite> writes(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    writes[i].privateCopy = privateCopies;
    Prepare(files[i].first, files[i].second, writes[i]);
  }

  // Every file's data is on disk before any rename makes it the real file.
  // Each file is flushed by itself: a whole-disk flush would also wait for
  // whatever else is being written on this machine.
  for (auto& w : writes)
    if (w.error.empty() && w.fd >= 0 && ::fdatasync(w.fd) != 0) w.Fail(SystemError(errno));
  for (auto& w : writes)
    if (w.error.empty() && w.inPlace) WriteInPlace(w);

  std::vector<Result> errors(files.size());
  std::vector<std::string> folders;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    PendingWrite& w = writes[i];
    if (w.error.empty() && w.fd >= 0) {
      const int fd = w.fd;
      w.fd = -1;
      if (::close(fd) != 0) w.Fail(SystemError(errno));
    }
    if (w.error.empty() && !w.inPlace && ::rename(w.temp.c_str(), w.target.c_str()) != 0) w.Fail(SystemError(errno));
    if (!w.error.empty()) {
      w.Discard();
      errors[i] = Result::Failed(w.error);
      continue;
    }
    const std::string dir = FolderOf(w.target);
    if (std::find(folders.begin(), folders.end(), dir) == folders.end()) folders.push_back(dir);
  }
  for (const auto& dir : folders) SyncFolder(dir);
  return errors;
}

}  // namespace

std::vector<Result> WriteFilesAtomic(const std::vector<std::pair<std::string, std::string_view>>& files) {
  return WriteAll(files, false);
}

Result WriteFileAtomic(const std::string& path, std::string_view data) {
  return WriteAll({{path, data}}, false).front();
}

Result WritePrivateCopy(const std::string& path, std::string_view data) {
  return WriteAll({{path, data}}, true).front();
}

Result SaveLines(const std::string& path, const Lines& lines) {
  return WriteFileAtomic(path, JoinLines(lines));
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void SetWriteFaultForTesting(std::function<bool(const std::string&)> fault) {
  WriteFault() = std::move(fault);
}

}  // namespace kladdo
