// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One running copy per data folder: the first holds a lock file there and
// listens; a second copy asks the first to come to the front and ends.
#include <QLockFile>
#include <QObject>

#include <memory>
#include <string>

class QLocalServer;

namespace kladdo {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(const std::string& dataFolder, QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when this copy is the first; a lock left by a copy that died is taken over.
  bool Acquire();
  // Asks the running copy to show its window; false when it cannot be reached.
  bool ActivateRunning() const;

 signals:
  void activationRequested();

 private:
  std::string ServerName() const;

  std::string folder_;
  QLockFile lock_;
  QLocalServer* server_ = nullptr;
};

}  // namespace kladdo
