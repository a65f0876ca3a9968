// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheets/RecoveryFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace kladdo {

namespace {
constexpr const char* kPrefix = "wiederherstellung-";
}  // namespace

std::string NewRunId() {
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")).toStdString() + "-" +
         std::to_string(::getpid());
}

RecoveryFiles::RecoveryFiles(DataFolder folder, std::string runId)
    : folder_(std::move(folder)), runId_(std::move(runId)) {}

std::string RecoveryFiles::PathFor(int sheet) const {
  folder_.EnsureExists();
  const std::string nn = std::string(1, static_cast<char>('0' + sheet / 10)) + static_cast<char>('0' + sheet % 10);
  return folder_.folder() + "/" + kPrefix + nn + "-" + runId_ + ".txt";
}

std::string RecoveryFiles::Write(int sheet, const Lines& lines) {
  return WriteFileAtomic(PathFor(sheet), JoinLines(lines));
}

void RecoveryFiles::RemoveOwn() {
  for (const std::string& path : Matching(true)) QFile::remove(QString::fromStdString(path));
}

std::vector<std::string> RecoveryFiles::Matching(bool own) const {
  QDir dir(QString::fromStdString(folder_.folder()));
  const QString pattern = QString::fromLatin1(kPrefix) + QStringLiteral("?" "?-*.txt");
  std::vector<std::string> paths;
  for (const QFileInfo& info : dir.entryInfoList({pattern}, QDir::Files, QDir::Time | QDir::Reversed)) {
    const bool mine = info.fileName().endsWith(QString::fromStdString("-" + runId_ + ".txt"));
    if (mine == own) paths.push_back(info.absoluteFilePath().toStdString());
  }
  return paths;
}

std::vector<RecoveryFiles::LeftOver> RecoveryFiles::FindLeftOvers() const {
  std::vector<LeftOver> found;
  const std::size_t at = std::string(kPrefix).size();
  for (const std::string& path : Matching(false)) {
    const std::string name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    const char a = name[at], b = name[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') continue;
    const int sheet = (a - '0') * 10 + (b - '0');
    if (sheet >= 1 && sheet <= 10) found.push_back({path, sheet});
  }
  return found;
}

}  // namespace kladdo
