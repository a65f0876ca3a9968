// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace kladdo {

SingleInstance::SingleInstance(const std::string& dataFolder, QObject* parent)
    : QObject(parent), folder_(dataFolder), lock_(QString::fromStdString(dataFolder + "/kladdo.lock")) {
  // A lock whose process is gone is stale at once; a live one never is.
  lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

std::string SingleInstance::ServerName() const {
  const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(folder_), QCryptographicHash::Sha1);
  return "kladdo-" + std::to_string(::getuid()) + "-" + hash.toHex().left(16).toStdString();
}

bool SingleInstance::Acquire() {
  if (!lock_.tryLock(0)) {
    if (lock_.error() != QLockFile::LockFailedError) return true;  // no lock possible here: do not stand in the way
    return false;
  }
  const QString name = QString::fromStdString(ServerName());
  QLocalServer::removeServer(name);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
      s->deleteLater();
      emit activationRequested();
    }
  });
  server_->listen(name);
  return true;
}

bool SingleInstance::ActivateRunning() const {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(ServerName()));
  if (!socket.waitForConnected(2000)) return false;
  socket.write("raise\n");
  socket.waitForBytesWritten(1000);
  socket.disconnectFromServer();
  return true;
}

}  // namespace kladdo
