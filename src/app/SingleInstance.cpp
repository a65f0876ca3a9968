// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "handover/HandOverRequest.h"
#include "handover/LocalSocket.h"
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

// Closed without a word: whoever sent it learns nothing. The object goes
// later, as this may run inside one of its own signals.
void Drop(LocalConnection* connection) {
  connection->Abort();
  connection->deleteLater();
}

enum class Holder { Alive, Gone, Garbled };

// Who the lock names. A copy starting alongside writes its lock a moment
// after making it: an empty one is looked at again briefly before it counts
// as garbled.
Holder LockHolder(const QLockFile& lock, const QString& path) {
  for (int look = 0; look < 10; ++look) {
    qint64 pid = 0;
    QString host, app;
    if (lock.getLockInfo(&pid, &host, &app)) {
      if (pid <= 0) return Holder::Garbled;
      return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM ? Holder::Alive : Holder::Gone;
    }
    if (!QFileInfo::exists(path)) return Holder::Gone;
    QThread::msleep(5);
  }
  return Holder::Garbled;
}

// How long a lock file may stay empty while the copy that made it writes it.
constexpr qint64 kGarbledAfterMs = 2000;

qint64 LockAge(const QString& path) {
  const QDateTime made = QFileInfo(path).lastModified();
  return made.isValid() ? made.msecsTo(QDateTime::currentDateTime()) : kGarbledAfterMs + 1;
}

// Waiting for the running copy is polite: little at first, more later.
constexpr int kFirstPauseMs = 20;
constexpr int kLongestPauseMs = 250;
// The running copy listens a moment after it took the lock, even on a busy
// computer: when no one listens long after, no one will.
constexpr qint64 kListensWithinMs = 3000;

}  // namespace

SingleInstance::SingleInstance(const std::string& dataFolder, QObject* parent)
    : SingleInstance(dataFolder, SocketPlaces::FromSystem(), parent) {}

SingleInstance::SingleInstance(const std::string& dataFolder, SocketPlaces places, QObject* parent)
    : QObject(parent), folder_(dataFolder), places_(std::move(places)), lock_(NewLock(LockPath())) {}

SingleInstance::~SingleInstance() = default;

std::string SingleInstance::LockPath() const { return folder_ + "/kladdo-" + ThisComputer() + ".lock"; }

std::string SingleInstance::SocketPath() const {
  const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(folder_), QCryptographicHash::Sha1);
  return PrivateSocketPath(places_, hash.toHex().left(16).toStdString());
}

SingleInstance::Outcome SingleInstance::Acquire() {
  const QString path = QString::fromStdString(LockPath());
  if (QFileInfo(path).isDir()) {
    // A folder by the lock's name holds no lock: out of the way with it.
    if (!QDir().rmdir(path)) QDir().rename(path, path + QStringLiteral("-ordner"));
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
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
    switch (LockHolder(*lock_, path)) {
      case Holder::Alive:
        return Outcome::Running;  // a live copy on this computer
      case Holder::Garbled:
        // A lock still empty a moment after it was made: no copy is behind
        // it. A younger one may be a copy starting this moment that has made
        // the file but not yet written or locked it: look again shortly.
        if (attempt >= 50 || LockAge(path) > kGarbledAfterMs)
          lock_->removeStaleLockFile();
        else
          QThread::msleep(10);
        break;
      case Holder::Gone:
        // Qt clears the lock of a copy that is gone, unless another start
        // is doing so this moment: look again shortly, for a while.
        if (attempt < 50)
          QThread::msleep(10);
        else
          lock_->removeStaleLockFile();
        break;
    }
  }
  return Outcome::Running;
}

bool SingleInstance::HolderAlive() const {
  return LockHolder(*lock_, QString::fromStdString(LockPath())) != Holder::Gone;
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
  // Only this user can write the folder: what is there is a left-over of ours.
  listener_ = new LocalListener(this);
  connect(listener_, &LocalListener::newConnection, this, &SingleInstance::OnConnection);
  if (listener_->Listen(path)) listening_ = path;
}

void SingleInstance::OnConnection() {
  while (LocalConnection* c = listener_->NextConnection()) {
    // Only this user's processes, and only a few at once: held connections
    // must not use up the file handles.
    if (open_ >= kMaxConnections || !PeerIsThisUser(c->descriptor())) {
      Drop(c);
      continue;
    }
    ++open_;
    connect(c, &QObject::destroyed, this, [this] { --open_; });
    connect(c, &LocalConnection::closed, c, &QObject::deleteLater);
    QTimer::singleShot(timeoutMs_, c, [c] { Drop(c); });
    auto received = std::make_shared<std::string>();
    connect(c, &LocalConnection::readyRead, c, [this, c, received] { Serve(c, *received); });
  }
}

void SingleInstance::Serve(LocalConnection* c, std::string& received) {
  // One byte more than a request may have is enough to know it is too long.
  received += c->Read(kMaxHandOverRequest + 1 - received.size());
  const HandOverRequest request = ParseHandOverRequest(received);
  if (request.kind == HandOverRequest::Kind::Incomplete) return;
  if (request.kind == HandOverRequest::Kind::Invalid) return Drop(c);
  // No answer is "try again": the second start does, for a while.
  if (request.kind == HandOverRequest::Kind::Open && waiting_.size() >= kMaxWaitingFiles) return Drop(c);
  disconnect(c, &LocalConnection::readyRead, nullptr, nullptr);  // one request per connection
  c->AnswerAndClose("ok\n");
  if (request.kind == HandOverRequest::Kind::Raise) {
    emit activationRequested();
    return;
  }
  waiting_.push_back(request.path);
  Deliver();
}

void SingleInstance::DeliverWhen(std::function<bool()> ready) {
  ready_ = std::move(ready);
  Deliver();
}

void SingleInstance::Deliver() {
  // A box shown while one file opens lets the next request in: it waits
  // until the first is done, so files open in the order they came.
  if (delivering_) return;
  delivering_ = true;
  while (!waiting_.empty() && (!ready_ || ready_())) {
    const std::string file = std::move(waiting_.front());
    waiting_.pop_front();
    emit openRequested(file);
  }
  delivering_ = false;
  if (waiting_.empty() || deliveryDue_) return;
  // Not ready: the window is still starting or a box is open.
  deliveryDue_ = true;
  QTimer::singleShot(100, this, [this] {
    deliveryDue_ = false;
    Deliver();
  });
}

Result SingleInstance::HandOver(const std::string& file) const {
  bool holderGone = false;
  return TryHandOver(file, holderGone);
}

SingleInstance::Started SingleInstance::AcquireOrHandOver(const std::string& file) {
  Result handedOver;
  // Bounded: a copy that ends while this one waits is rare; several in a row
  // are not worth waiting for.
  for (int round = 0; round < 3; ++round) {
    if (Acquire() == Outcome::Acquired) return {Outcome::Acquired, Result()};
    bool holderGone = false;
    handedOver = TryHandOver(file, holderGone);
    if (handedOver.ok() || !holderGone) break;
  }
  return {Outcome::Running, handedOver};
}

Result SingleInstance::TryHandOver(const std::string& file, bool& holderGone) const {
  const std::string request = HandOverBytes(file);
  const auto kind = ParseHandOverRequest(request).kind;
  if (kind != HandOverRequest::Kind::Open && kind != HandOverRequest::Kind::Raise)
    return Result::Failed("Der Dateiname lässt sich nicht übergeben (Zeilenumbruch, zu lang oder kein voller Pfad).");
  const std::string path = SocketPath();
  if (path.empty())
    return Result::Failed(Concat({"Kein Ordner für die Verbindung ist sicher: \"", FallbackSocketFolder(places_),
                                  "\" muss ein Ordner sein, der nur Ihnen gehört (Rechte 700)."}));
  // The running copy may not listen yet, may still be loading before it
  // answers, or may turn this one away while it serves others.
  const QDeadlineTimer deadline(kHandOverPatienceMs);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandOverPatienceMs);
  for (int pause = kFirstPauseMs;; pause = std::min(2 * pause, kLongestPauseMs)) {
    // Whoever listens there gets the file's name: only a process of this user.
    bool otherUser = false;
    const LocalExchange exchange = ExchangeLocally(path, request, 3, until, [&otherUser](int fd) {
      otherUser = !PeerIsThisUser(fd);
      return !otherUser;
    });
    if (otherUser) return Result::Failed(Concat({"Die Verbindung \"", path, "\" gehört einem anderen Benutzer."}));
    // Handed over once the running copy says so.
    if (exchange.outcome == LocalExchange::Outcome::Answered && exchange.answer == "ok\n") return Result();
    if (!HolderAlive()) {
      holderGone = true;
      return Result::Failed("Kladdo wurde inzwischen beendet.");
    }
    const bool nobodyListens = exchange.outcome == LocalExchange::Outcome::NobodyListens;
    const QDateTime locked = QFileInfo(QString::fromStdString(LockPath())).lastModified();
    if ((nobodyListens && locked.msecsTo(QDateTime::currentDateTime()) > kListensWithinMs) ||
        deadline.remainingTime() <= pause)
      return Result::Failed("Kladdo antwortet nicht.");
    QThread::msleep(static_cast<unsigned long>(pause));
  }
}

}  // namespace kladdo
