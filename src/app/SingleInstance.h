// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One running copy per data folder and computer: the first holds a lock file
// there and listens; a second copy hands its file (or just a wish to come to
// the front) to the first and ends. The lock carries the computer's name: a
// copy on another computer that shares the folder through a sync tool works
// on its own copy of the files and never stands in the way.
//
// The socket sits in a folder of this user's own (handover/PrivateSocket.h),
// and both ends check that the other runs as the same user. The listening
// side serves a few connections at once, each for a few seconds, and reads
// no more than one request can be long.
//
// A file manager starts one copy per file, all at once: the first listens as
// soon as it holds the lock and keeps the files that come in order until its
// window can take them; the others keep trying for a while, since the first
// may not listen yet or be serving others.
#include <QLockFile>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "handover/PrivateSocket.h"
#include "sheets/Result.h"


namespace kladdo {

class LocalConnection;
class LocalListener;

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Outcome { Acquired, Running };

  // Connections served at once; further ones are closed at once.
  static constexpr int kMaxConnections = 4;
  // A connection that has not brought its request by then is closed.
  static constexpr int kConnectionTimeoutMs = 5000;
  // How long a second start keeps trying to reach the running copy.
  static constexpr int kHandOverPatienceMs = 15000;
  // Files kept for the window at most; a start beyond them is asked to try again.
  static constexpr std::size_t kMaxWaitingFiles = 100;

  struct Started {
    Outcome outcome;
    Result handedOver;  // with Running: why the running copy did not get the file
  };

  explicit SingleInstance(const std::string& dataFolder, QObject* parent = nullptr);
  SingleInstance(const std::string& dataFolder, SocketPlaces places, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Takes the lock. A lock that cannot be read, or names a process that is
  // not running, is taken over.
  Outcome Acquire();
  // Hands a file (or, when empty, only the wish to come to the front) to the
  // running copy, trying again while it does not listen yet or is busy; the
  // reason in German when that did not happen.
  Result HandOver(const std::string& file) const;
  // Acquire, and when another copy runs, the hand-over to it. Should that
  // copy end while this one waits for it, this one takes the lock after all.
  Started AcquireOrHandOver(const std::string& file);
  // Files handed over go out one after the other in the order they came,
  // each once `ready` says the window can take it; until then they are kept.
  // Without it each goes at once. A wish to come to the front never waits.
  void DeliverWhen(std::function<bool()> ready);
  // Takes the lock again when its file went (the folder was deleted).
  void KeepHeld();

  std::string LockPath() const;
  // Where the socket of this data folder is (its folder made when missing);
  // empty when no private folder is there for it.
  std::string SocketPath() const;
  // Where this copy listens; empty when it does not.
  std::string ListeningPath() const { return listening_; }
  // Tests wait less.
  void SetConnectionTimeout(int ms) { timeoutMs_ = ms; }

 signals:
  void activationRequested();
  void openRequested(const std::string& file);

 private:
  void Listen();
  void OnConnection();
  void Serve(LocalConnection* connection, std::string& received);
  void Deliver();
  // Whether the lock still names a live process (or one that may be).
  bool HolderAlive() const;
  Result TryHandOver(const std::string& file, bool& holderGone) const;

  std::string folder_;
  SocketPlaces places_;
  std::unique_ptr<QLockFile> lock_;
  bool held_ = false;
  LocalListener* listener_ = nullptr;
  std::string listening_;
  int open_ = 0;
  int timeoutMs_ = kConnectionTimeoutMs;
  std::deque<std::string> waiting_;
  std::function<bool()> ready_;
  bool delivering_ = false;
  bool deliveryDue_ = false;
};

}  // namespace kladdo
