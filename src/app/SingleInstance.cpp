// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include "handover/HandOverRequest.h"
#include "sheets/Computer.h"
#include "sheets/Concat.h"

namespace kladdo {

namespace {

std::unique_ptr<QLockFile> NewLock(const std::string& path) {
  auto lock = std::make_unique<QLockFile>(QString::fromStdString(path));
  // A lock whose process is gone is stale at once; a live one never is.
  lock->setStaleLockTime(0);
  return lock;
}

// Closed without a word: whoever sent it learns nothing.
void Drop(QLocalSocket* socket) {
  socket->abort();
  socket->deleteLater();
}

}  // namespace

SingleInstance::SingleInstance(const std::string& dataFolder, QObject* parent)
    : SingleInstance(dataFolder, SocketPlaces::FromSystem(), parent) {}

SingleInstance::SingleInstance(const std::string& dataFolder, SocketPlaces places, QObject* parent)
    : QObject(parent), folder_(dataFolder), places_(std::move(places)), lock_(NewLock(LockPath())) {}

SingleInstance::~SingleInstance() = default;

std::string SingleInstance::LockPath() const { return folder_ + "/kladdo-" + ThisComputer() + ".lock"; }

std::string SingleInstance::SocketPath() const {
  const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(folder_), QCryptographicHash::Sha1);
  const std::string path = PrivateSocketPath(places_, hash.toHex().left(16).toStdString());
  // Qt takes the name as text: bytes that are not the system's encoding
  // would come out as another path, one that was never checked.
  if (QFile::encodeName(QFile::decodeName(QByteArray::fromStdString(path))).toStdString() != path) return {};
  return path;
}

SingleInstance::Outcome SingleInstance::Acquire() {
  const QString path = QString::fromStdString(LockPath());
  if (QFileInfo(path).isDir()) {
    // A folder by the lock's name holds no lock: out of the way with it.
    if (!QDir().rmdir(path)) QDir().rename(path, path + QStringLiteral("-ordner"));
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (lock_->tryLock(0)) {
      // Only the process and the computer's name are in it, but like every
      // file Kladdo makes it is the user's alone.
      ::chmod(LockPath().c_str(), 0600);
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
  if (lock_->tryLock(0)) ::chmod(LockPath().c_str(), 0600);
}

void SingleInstance::Listen() {
  const std::string path = SocketPath();
  if (path.empty()) return;  // a second start then says that it could not hand over
  const QString name = QFile::decodeName(QByteArray::fromStdString(path));
  // Only this user can write the folder: what is there is a left-over of ours.
  QLocalServer::removeServer(name);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
  if (server_->listen(name)) listening_ = path;
}

void SingleInstance::OnConnection() {
  while (QLocalSocket* s = server_->nextPendingConnection()) {
    // Only this user's processes, and only a few at once: held connections
    // must not use up the file handles.
    if (open_ >= kMaxConnections || !PeerIsThisUser(static_cast<int>(s->socketDescriptor()))) {
      Drop(s);
      continue;
    }
    ++open_;
    connect(s, &QObject::destroyed, this, [this] { --open_; });
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    QTimer::singleShot(timeoutMs_, s, [s] { Drop(s); });
    auto received = std::make_shared<std::string>();
    connect(s, &QLocalSocket::readyRead, s, [this, s, received] { Serve(s, *received); });
  }
}

void SingleInstance::Serve(QLocalSocket* s, std::string& received) {
  // One byte more than a request may have is enough to know it is too long.
  received += s->read(static_cast<qint64>(kMaxHandOverRequest + 1 - received.size())).toStdString();
  const HandOverRequest request = ParseHandOverRequest(received);
  if (request.kind == HandOverRequest::Kind::Incomplete) return;
  if (request.kind == HandOverRequest::Kind::Invalid) return Drop(s);
  disconnect(s, &QLocalSocket::readyRead, nullptr, nullptr);  // one request per connection
  s->write("ok\n");
  s->disconnectFromServer();  // once the answer is out
  if (request.kind == HandOverRequest::Kind::Open)
    emit openRequested(request.path);
  else
    emit activationRequested();
}

Result SingleInstance::HandOver(const std::string& file) const {
  const std::string request = HandOverBytes(file);
  const auto kind = ParseHandOverRequest(request).kind;
  if (kind != HandOverRequest::Kind::Open && kind != HandOverRequest::Kind::Raise)
    return Result::Failed("Der Dateiname lässt sich nicht übergeben (Zeilenumbruch, zu lang oder kein voller Pfad).");
  const std::string path = SocketPath();
  if (path.empty())
    return Result::Failed(Concat({"Kein Ordner für die Verbindung ist sicher: \"", FallbackSocketFolder(places_),
                                  "\" muss ein Ordner sein, der nur Ihnen gehört (Rechte 700)."}));
  const Result silent = Result::Failed("Kladdo antwortet nicht.");
  QLocalSocket socket;
  socket.connectToServer(QFile::decodeName(QByteArray::fromStdString(path)));
  if (!socket.waitForConnected(2000)) return silent;
  // Whoever listens there gets the file's name: only a process of this user.
  if (!PeerIsThisUser(static_cast<int>(socket.socketDescriptor())))
    return Result::Failed(Concat({"Die Verbindung \"", path, "\" gehört einem anderen Benutzer."}));
  socket.write(QByteArray::fromStdString(request));
  if (!socket.waitForBytesWritten(2000)) return silent;
  // Handed over once the running copy says so.
  while (socket.bytesAvailable() < 3)
    if (!socket.waitForReadyRead(kConnectionTimeoutMs)) break;
  return socket.read(3) == "ok\n" ? Result() : silent;
}

}  // namespace kladdo
