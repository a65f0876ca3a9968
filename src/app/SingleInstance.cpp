// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

#include "sheets/Computer.h"

namespace kladdo {

namespace {

std::unique_ptr<QLockFile> NewLock(const std::string& path) {
  auto lock = std::make_unique<QLockFile>(QString::fromStdString(path));
  // A lock whose process is gone is stale at once; a live one never is.
  lock->setStaleLockTime(0);
  return lock;
}

}  // namespace

SingleInstance::SingleInstance(const std::string& dataFolder, QObject* parent)
    : QObject(parent), folder_(dataFolder), lock_(NewLock(LockPath())) {}

SingleInstance::~SingleInstance() = default;

std::string SingleInstance::LockPath() const { return folder_ + "/kladdo-" + ThisComputer() + ".lock"; }

std::string SingleInstance::ServerName() const {
  const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(folder_), QCryptographicHash::Sha1);
  return "kladdo-" + std::to_string(::getuid()) + "-" + hash.toHex().left(16).toStdString();
}

SingleInstance::Outcome SingleInstance::Acquire() {
  const QString path = QString::fromStdString(LockPath());
  if (QFileInfo(path).isDir()) {
    // A folder by the lock's name holds no lock: out of the way with it.
    if (!QDir().rmdir(path)) QDir().rename(path, path + QStringLiteral("-ordner"));
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (lock_->tryLock(0)) {
      held_ = true;
      Listen();
      return Outcome::Acquired;
    }
    // No lock possible here (a read-only folder): do not stand in the way.
    if (lock_->error() != QLockFile::LockFailedError) return Outcome::Acquired;
    qint64 pid = 0;
    QString host, app;
    if (!lock_->getLockInfo(&pid, &host, &app) || pid <= 0) {
      lock_->removeStaleLockFile();  // empty or garbled: no copy can be behind it
      continue;
    }
    return Outcome::Running;  // a live copy on this computer
  }
  return Outcome::Running;
}

void SingleInstance::KeepHeld() {
  if (!held_) return;
  qint64 pid = 0;
  QString host, app;
  if (QFileInfo::exists(QString::fromStdString(LockPath()))) {
    // Unreadable for now (no file handle left, say): what is held stays held.
    if (!lock_->getLockInfo(&pid, &host, &app) || pid == ::getpid()) return;
  }
  QDir().mkpath(QString::fromStdString(folder_));
  lock_ = NewLock(LockPath());
  lock_->tryLock(0);
}

void SingleInstance::Listen() {
  const QString name = QString::fromStdString(ServerName());
  QLocalServer::removeServer(name);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
  server_->listen(name);
}

void SingleInstance::OnConnection() {
  while (QLocalSocket* s = server_->nextPendingConnection()) {
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    connect(s, &QLocalSocket::readyRead, this, [this, s] {
      // "raise\n", or "open\n" and the file's path (its bytes) and "\n".
      const QByteArray got = s->peek(1 << 16);
      const bool open = got.startsWith("open\n");
      if (!got.startsWith("raise\n") && !(open && got.count('\n') >= 2)) return;
      s->readAll();
      s->write("ok\n");
      s->flush();
      if (open) {
        const QByteArray file = got.mid(5, got.indexOf('\n', 5) - 5);
        emit openRequested(file.toStdString());
      } else {
        emit activationRequested();
      }
    });
  }
}

bool SingleInstance::HandOver(const std::string& file) const {
  if (file.find('\n') != std::string::npos) return false;
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(ServerName()));
  if (!socket.waitForConnected(2000)) return false;
  socket.write(file.empty() ? QByteArray("raise\n") : "open\n" + QByteArray::fromStdString(file) + "\n");
  if (!socket.waitForBytesWritten(2000)) return false;
  // Handed over once the running copy says so.
  while (socket.bytesAvailable() < 3)
    if (!socket.waitForReadyRead(5000)) return false;
  return socket.readAll().startsWith("ok");
}

}  // namespace kladdo
