// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheets/RecoveryFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include "sheets/Computer.h"

namespace kladdo {

namespace {
// Keeps unsaved sheets in files whose names alone tell the sheet and the run they belong to:
// prefix, two digits, "-", run id, ".txt". Nothing else records them, so Matching sorts the
// folder's files by name into this run's, which RemoveOwn deletes, and those of other runs on this
// computer, which FindLeftOvers returns. Changing the name's layout means changing PathFor,
// Matching and FindLeftOvers together.
constexpr const char* kPrefix = "wiederherstellung-";
}  // namespace

std::string NewRunId() {
  std::string id = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")).toStdString();
  id += "-" + std::to_string(::getpid());
  id += "@" + ThisComputer();
  return id;
}

bool RunOfThisComputer(const std::string& run, const std::string& ownRunId) {
  const auto mark = ownRunId.rfind('@');
  const std::string computer = mark == std::string::npos ? std::string() : ownRunId.substr(mark + 1);
  const auto at = run.rfind('@');
  // Runs of an older Kladdo carry no computer: they count as this one's.
  if (at == std::string::npos) return true;
  // The text after the last '@' must match in full: "laptop-1" is not "laptop-12".
  return run.compare(at + 1, std::string::npos, computer) == 0;
}

RecoveryFiles::RecoveryFiles(DataFolder folder, std::string runId)
    : folder_(std::move(folder)), runId_(std::move(runId)) {}

std::string RecoveryFiles::PathFor(int sheet) const {
  folder_.EnsureExists();
  // Sheet 7 gives "07" and sheet 10 gives "10"; two digits keep the run id at a fixed place.
  const std::string nn = std::string(1, static_cast<char>('0' + sheet / 10)) + static_cast<char>('0' + sheet % 10);
  return folder_.folder() + "/" + kPrefix + nn + "-" + runId_ + ".txt";
}

Result RecoveryFiles::Write(int sheet, const Lines& lines) {
  return WritePrivateCopy(PathFor(sheet), JoinLines(lines));
}

void RecoveryFiles::RemoveOwn() {
  for (const std::string& path : Matching(true)) QFile::remove(QString::fromStdString(path));
}

std::vector<std::string> RecoveryFiles::Matching(bool own) const {
  QDir dir(QString::fromStdString(folder_.folder()));
  const QString pattern = QString::fromLatin1(kPrefix) + QStringLiteral("?" "?-*.txt");
  std::vector<std::string> paths;
  // Time alone sorts newest first; Reversed puts the oldest first.
  for (const QFileInfo& info : dir.entryInfoList({pattern}, QDir::Files, QDir::Time | QDir::Reversed)) {
    const QString name = info.fileName();
    const bool mine = name.endsWith(QString::fromStdString("-" + runId_ + ".txt"));
    if (mine != own) continue;
    // Another computer's left-overs (through a sync tool) are its own business.
    const std::string run = name.mid(21, name.size() - 25).toStdString();
    // The run id starts at 21 (18 for the prefix, 2 digits, "-"); the 25 taken off the length also
    // covers ".txt".
    if (!own && !RunOfThisComputer(run, runId_)) continue;
    paths.push_back(info.absoluteFilePath().toStdString());
  }
  return paths;
}

std::vector<RecoveryFiles::LeftOver> RecoveryFiles::FindLeftOvers() const {
  std::vector<LeftOver> found;
  const std::size_t at = std::string(kPrefix).size();
  for (const std::string& path : Matching(false)) {
    const std::string name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    const char a = name[at], b = name[at + 1];
    // The pattern's "?" matches any character, so the digits are checked here.
    if (a < '0' || a > '9' || b < '0' || b > '9') continue;
    const int sheet = (a - '0') * 10 + (b - '0');
    if (sheet >= 1 && sheet <= 10) found.push_back({path, sheet});
  }
  return found;
}

}  // namespace kladdo
