// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Unix stream sockets on a path, on Qt's event loop alone. Qt's own local
// sockets come with its network library, which with what it pulls in takes
// longer to load at every start than the whole window takes to build.
#include <QObject>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

class QSocketNotifier;

namespace kladdo {

// One accepted connection. Deleting it closes it.
class LocalConnection : public QObject {
  Q_OBJECT
 public:
  LocalConnection(int fd, QObject* parent);
  ~LocalConnection() override;

  int descriptor() const { return fd_; }
  // Up to `most` bytes that have arrived; empty when none have yet.
  std::string Read(std::size_t most);
  // Sends a short answer (it fits any socket buffer) and closes.
  void AnswerAndClose(std::string_view answer);
  // Closes at once; nothing more is read or told.
  void Abort() { Close(); }

 signals:
  void readyRead();
  // The other end closed, or the connection broke.
  void closed();

 private:
  void Close();

  int fd_;
  QSocketNotifier* readable_;
};

class LocalListener : public QObject {
  Q_OBJECT
 public:
  explicit LocalListener(QObject* parent = nullptr);
  // Stops listening; the socket's file goes, unless another has taken its place.
  ~LocalListener() override;

  // Listens at `path`, which must be in a folder only this user can write:
  // what is there already is a left-over and is removed. False when it
  // cannot listen there.
  bool Listen(const std::string& path);
  // The next connection waiting (its parent is the listener), or nullptr.
  LocalConnection* NextConnection();

 signals:
  void newConnection();

 private:
  int fd_ = -1;
  std::string path_;
  unsigned long inode_ = 0;
  QSocketNotifier* readable_ = nullptr;
};

// A request sent and its answer received on one connection, waiting at most
// until `deadline`.
struct LocalExchange {
  enum class Outcome {
    Answered,       // `answer` holds what came back (up to answerSize bytes)
    NobodyListens,  // no socket there, or no one accepts on it
    Refused,        // `accept` did not want the other end
    NoAnswer,       // connected, but no full answer in time (or busy)
  };
  Outcome outcome = Outcome::NoAnswer;
  std::string answer;
};
LocalExchange ExchangeLocally(const std::string& path, std::string_view request, std::size_t answerSize,
                              std::chrono::steady_clock::time_point deadline, const std::function<bool(int)>& accept);

}  // namespace kladdo
