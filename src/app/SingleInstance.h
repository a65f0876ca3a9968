// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One running copy per data folder and computer: the first holds a lock file
// there and listens; a second copy hands its file (or just a wish to come to
// the front) to the first and ends. The lock carries the computer's name: a
// copy on another computer that shares the folder through a sync tool works
// on its own copy of the files and never stands in the way.
#include <QLockFile>
#include <QObject>

#include <memory>
#include <string>

class QLocalServer;

namespace kladdo {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Outcome { Acquired, Running };

  explicit SingleInstance(const std::string& dataFolder, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Takes the lock. A lock that cannot be read, or names a process that is
  // not running, is taken over.
  Outcome Acquire();
  // Hands a file (or, when empty, only the wish to come to the front) to the
  // running copy; false when it cannot be reached.
  bool HandOver(const std::string& file) const;
  // Takes the lock again when its file went (the folder was deleted).
  void KeepHeld();

  std::string LockPath() const;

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
