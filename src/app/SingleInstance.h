// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One running copy per data folder: the first holds a lock file there and
// listens; a second copy hands its file (or just a wish to come to the front)
// to the first and ends.
#include <QDateTime>
#include <QLockFile>
#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace kladdo {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Outcome { Acquired, Running, Declined };
  // Asked when the lock names another computer: open anyway?
  using AskForeign = std::function<bool(const std::string& host, const QDateTime& when)>;

  explicit SingleInstance(const std::string& dataFolder, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Takes the lock. A lock that cannot be read, or names a process that is
  // not running on this computer, is taken over; one of another computer
  // only when `ask` says so.
  Outcome Acquire(const AskForeign& ask);
  // Hands a file (or, when empty, only the wish to come to the front) to the
  // running copy; false when it cannot be reached.
  bool HandOver(const std::string& file) const;
  // Takes the lock again when its file went (the folder was deleted).
  void KeepHeld();

  std::string LockPath() const { return folder_ + "/kladdo.lock"; }

 signals:
  void activationRequested();
  void openRequested(const std::string& file);

 private:
  std::string ServerName() const;
  void Listen();
  void OnConnection();

  std::string folder_;
  std::unique_ptr<QLockFile> lock_;
  bool held_ = false;
  QLocalServer* server_ = nullptr;
};

}  // namespace kladdo
