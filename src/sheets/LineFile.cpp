#include "sheets/LineFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace kladdo {
namespace {

std::function<bool(const std::string&)>& WriteFault() {
  static std::function<bool(const std::string&)> fault;
  return fault;
}

std::string QtError(const QString& text) { return text.toStdString(); }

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

bool ReadFileBytes(const std::string& path, std::string& data, std::string& error) {
  const QString qpath = QString::fromStdString(path);
  QFileInfo info(qpath);
  if (info.isDir()) {
    error = "\"" + path + "\" ist ein Ordner, keine Datei.";
    return false;
  }
  QFile file(qpath);
  if (!file.open(QIODevice::ReadOnly)) {
    error = "Die Datei \"" + path + "\" kann nicht gelesen werden: " + QtError(file.errorString());
    return false;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    error = "Die Datei \"" + path + "\" kann nicht gelesen werden: " + QtError(file.errorString());
    return false;
  }
  data.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return true;
}

bool LoadLines(const std::string& path, Lines& lines, std::string& error) {
  std::string data;
  if (!ReadFileBytes(path, data, error)) return false;
  lines = SplitLines(data);
  return true;
}

std::string WriteFileAtomic(const std::string& path, std::string_view data) {
  const QString qpath = QString::fromStdString(path);
  const std::string failed = "Die Datei \"" + path + "\" konnte nicht gespeichert werden: ";
  if (QFileInfo(qpath).isDir()) return failed + "dort liegt ein Ordner.";

  // Write through a link to its target, so the link itself stays.
  QString target = qpath;
  const QFileInfo linkInfo(qpath);
  if (linkInfo.isSymLink()) target = linkInfo.symLinkTarget();

  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly)) return failed + QtError(file.errorString());

  const bool fault = WriteFault() && WriteFault()(path);
  const qint64 toWrite = fault ? static_cast<qint64>(data.size() / 2) : static_cast<qint64>(data.size());
  if (toWrite > 0 && file.write(data.data(), toWrite) != toWrite) {
    const std::string reason = QtError(file.errorString());
    file.cancelWriting();
    return failed + reason;
  }
  if (fault) {
    file.cancelWriting();
    file.commit();
    return failed + "Kein Platz mehr auf dem Datenträger.";
  }
  if (!file.commit()) return failed + QtError(file.errorString());
  SyncFolder(QFileInfo(target).absolutePath().toStdString());
  return {};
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
