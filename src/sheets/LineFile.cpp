// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheets/LineFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kladdo {
namespace {

std::function<bool(const std::string&)>& WriteFault() {
  static std::function<bool(const std::string&)> fault;
  return fault;
}


}  // namespace

Lines SplitLines(std::string_view text) {
  Lines lines;
  std::size_t start = 0;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
      ++i;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) lines.emplace_back(text.substr(start));
  return lines;
}

std::string JoinLines(const Lines& lines) {
  std::size_t size = 0;
  for (const auto& l : lines) size += l.size() + 2;
  std::string out;
  out.reserve(size);
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

namespace {

// A big sheet is read into memory that the kernel may back with 2 MB pages:
// far fewer page faults, which are what reading 100 MB costs most.
void AskForHugePages(char* data, std::size_t size) {
  constexpr std::uintptr_t kHuge = 2 * 1024 * 1024;
  if (size < 4 * kHuge) return;
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::string& data, std::string& error) {
  // The path's bytes as they are: a name that is not UTF-8 opens too.
  struct stat st {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    error = "\"" + path + "\" ist ein Ordner, keine Datei.";
    return false;
  }
  if (fd < 0) {
    const int err = errno;
    error = "Die Datei \"" + path + "\" kann nicht gelesen werden: " +
            (err == ENOENT ? std::string("Es gibt sie nicht.") : SystemError(err));
    return false;
  }
  data.clear();
  if (st.st_size > 0) {
    data.reserve(static_cast<std::size_t>(st.st_size));
    AskForHugePages(data.data(), data.capacity());
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      error = "Die Datei \"" + path + "\" kann nicht gelesen werden: " + SystemError(err);
      return false;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

std::string BigBuffer(std::size_t capacity) {
  std::string buffer;
  buffer.reserve(capacity);
  AskForHugePages(buffer.data(), buffer.capacity());
  return buffer;
}

bool LoadLines(const std::string& path, Lines& lines, std::string& error) {
  std::string data;
  if (!ReadFileBytes(path, data, error)) return false;
  lines = SplitLines(data);
  return true;
}

namespace {

mode_t NewFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

}  // namespace

// The system's reason in German where users meet it most often.
std::string SystemError(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
      return "Kein Platz mehr auf dem Datenträger.";
    case EACCES:
    case EPERM:
      return "Keine Berechtigung.";
    case EROFS:
      return "Der Datenträger ist schreibgeschützt.";
    case ENOENT:
      return "Der Ordner fehlt.";
    case EISDIR:
      return "Dort liegt ein Ordner.";
    case ENOTDIR:
      return "Ein Teil des Pfades ist kein Ordner.";
    case EIO:
      return "Der Datenträger meldet einen Ein-/Ausgabefehler.";
    case ENAMETOOLONG:
      return "Der Name ist zu lang.";
    case ELOOP:
      return "Die Verknüpfungen führen im Kreis.";
    case EMFILE:
    case ENFILE:
      return "Zu viele offene Dateien.";
    case EFBIG:
      return "Die Datei ist zu groß.";
    case ETXTBSY:
    case EBUSY:
      return "Die Datei wird gerade benutzt.";
    default:
      return "Systemfehler " + std::to_string(err) + ".";
  }
}

namespace {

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
    return w.Fail(SystemError(err));
  }
  struct stat old {};
  if (::stat(w.target.c_str(), &old) == 0) {
    ::fchmod(w.fd, old.st_mode & 07777);
    if (::fchown(w.fd, old.st_uid, old.st_gid) != 0) { /* only root may; the mode is what matters */ }
  } else {
    ::fchmod(w.fd, NewFileMode());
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

std::vector<std::string> WriteFilesAtomic(const std::vector<std::pair<std::string, std::string_view>>& files) {
  std::vector<PendingWrite> writes(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) Prepare(files[i].first, files[i].second, writes[i]);

  // Every file's data is on disk before any rename makes it the real file.
  // Each file is flushed by itself: a whole-disk flush would also wait for
  // whatever else is being written on this machine.
  for (auto& w : writes)
    if (w.error.empty() && w.fd >= 0 && ::fdatasync(w.fd) != 0) w.Fail(SystemError(errno));
  for (auto& w : writes)
    if (w.error.empty() && w.inPlace) WriteInPlace(w);

  std::vector<std::string> errors(files.size());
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
      errors[i] = w.error;
      continue;
    }
    const std::string dir = FolderOf(w.target);
    if (std::find(folders.begin(), folders.end(), dir) == folders.end()) folders.push_back(dir);
  }
  for (const auto& dir : folders) SyncFolder(dir);
  return errors;
}

std::string WriteFileAtomic(const std::string& path, std::string_view data) {
  return WriteFilesAtomic({{path, data}}).front();
}

std::string SaveLines(const std::string& path, const Lines& lines) {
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

namespace kladdo {

Lines SplitEditorLines(std::string_view text) {
  Lines lines = SplitLines(text);
  if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) lines.emplace_back();
  return lines;
}

std::string JoinEditorLines(const Lines& lines) {
  std::size_t size = 0;
  for (const auto& l : lines) size += l.size() + 1;
  std::string out;
  out.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace kladdo

namespace kladdo {

namespace {

// Calls line(content) for each line of the text and lineEnd() after each
// line end (CR LF, a lone CR or a lone LF). Searches with memchr: a big sheet
// is converted at memory speed.
template <typename Line, typename LineEnd>
void ForEachLine(std::string_view text, Line line, LineEnd lineEnd) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* contentEnd = !lf ? end : (lf > p && lf[-1] == '\r') ? lf - 1 : lf;
    if (const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(contentEnd - p)))) {
      line(std::string_view(p, static_cast<std::size_t>(cr - p)));
      p = cr + 1;
      lineEnd(p);
      continue;
    }
    line(std::string_view(p, static_cast<std::size_t>(contentEnd - p)));
    if (!lf) break;
    p = lf + 1;
    lineEnd(p);
  }
}

}  // namespace

void AppendEditorText(std::string& out, std::string_view text, bool last) {
  const char* const end = text.data() + text.size();
  ForEachLine(
      text, [&out](std::string_view content) { out += content; },
      [&out, end, last](const char* next) {
        if (next < end || !last) out += '\n';  // the last line end adds no line
      });
}

std::string FileTextToEditorText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEditorText(out, text, true);
  return out;
}

std::string EditorTextToFileText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  ForEachLine(
      text, [&out](std::string_view content) { out += content; }, [&out](const char*) { out += "\r\n"; });
  if (!text.empty()) out += "\r\n";
  return out;
}

bool IsNormalFileText(std::string_view text) {
  // Every line end is CR LF, and the text ends with one.
  if (text.empty()) return true;
  if (text.size() < 2 || text[text.size() - 2] != '\r' || text.back() != '\n') return false;
  // Each LF follows a CR, and there are as many CRs as LFs: then each CR is
  // followed by an LF too.
  std::size_t lfs = 0;
  for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '\n', text.data() + text.size() - p)));
       ++p, ++lfs)
    if (p == text.data() || p[-1] != '\r') return false;
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r')) == lfs;
}

std::string NormalFileText(std::string text) {
  if (IsNormalFileText(text)) return text;
  return JoinLines(SplitLines(text));
}

}  // namespace kladdo
