// SPDX-License-Identifier: GPL-3.0-or-later
#include "handover/LocalSocket.h"

#include <QSocketNotifier>
#include <QTimer>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kladdo {

namespace {

// Carries short requests and answers over Unix stream sockets. On the serving side LocalListener
// binds a path and hands out accepted descriptors as LocalConnection objects, with QSocketNotifier
// turning readiness into signals. The asking side, ExchangeLocally, needs no event loop: it
// connects, checks the other end, sends and receives, waiting in poll() against one shared
// deadline. The descriptors are non-blocking, so neither side hangs in a socket call. This first
// helper fills in the address and refuses a path that is empty or leaves no room for the closing
// NUL.
bool Address(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

// Owns the descriptor of an exchange, so that each early return closes it. Copying is forbidden,
// as two owners would close the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Milliseconds left until the deadline, for poll(): 0 once it has passed.
int MsLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // A negative timeout would make poll() wait for ever, so a deadline already passed must become
  // 0.
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 60'000));
}

// Waits until the socket is ready for `events`; false at the deadline.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int ready = ::poll(&p, 1, MsLeft(deadline));
    // An error or hang-up also counts as ready; the socket call that follows then reports it.
    if (ready > 0) return true;
    // A signal only interrupts the wait: the next round works out the time left afresh, so
    // interruptions do not extend it.
    if (ready == 0 || errno != EINTR) return false;
  }
}

}  // namespace

// Takes over the descriptor, which from here on is closed by Close().
LocalConnection::LocalConnection(int fd, QObject* parent)
    : QObject(parent), fd_(fd), readable_(new QSocketNotifier(fd, QSocketNotifier::Read, this)) {
  connect(readable_, &QSocketNotifier::activated, this, &LocalConnection::readyRead);
}

LocalConnection::~LocalConnection() { Close(); }

// Can be called repeatedly: fd_ is -1 after the first time. The notifier is switched off before
// the descriptor closes, since the system may soon give the same number to another file.
void LocalConnection::Close() {
  if (fd_ < 0) return;
  readable_->setEnabled(false);
  ::close(fd_);
  fd_ = -1;
}

std::string LocalConnection::Read(std::size_t most) {
  std::string bytes;
  if (fd_ < 0 || most == 0) return bytes;
  bytes.resize(most);
  // Reads at most once per call; bytes beyond `most` stay in the socket, which then remains
  // readable.
  const ssize_t got = ::recv(fd_, bytes.data(), most, MSG_DONTWAIT);
  if (got > 0) {
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
  }
  bytes.clear();
  // Nothing there yet or a signal in between: the connection stays open and the empty result means
  // to try later.
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return bytes;
  // The other end is gone: no more to read, and the socket would stay
  // readable for ever.
  Close();
  // Sent after closing, so a receiver already finds descriptor() at -1. An empty result alone does
  // not tell an end from a pause; this signal does.
  emit closed();
  return bytes;
}

void LocalConnection::AnswerAndClose(std::string_view answer) {
  // MSG_NOSIGNAL keeps a vanished receiver from ending the program with SIGPIPE. The result is
  // ignored, because the connection closes either way.
  if (fd_ >= 0) (void)::send(fd_, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  Close();
  emit closed();
}

LocalListener::LocalListener(QObject* parent) : QObject(parent) {}

LocalListener::~LocalListener() {
  if (fd_ < 0) return;
  ::close(fd_);
  // A later copy may listen there by now: only our own socket goes.
  struct stat st {};
  // The inode number noted in Listen() tells our socket from one that another copy has since bound
  // at the same path. lstat looks at the entry itself and does not follow a link.
  if (::lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == inode_) ::unlink(path_.c_str());
}

bool LocalListener::Listen(const std::string& path) {
  sockaddr_un address;
  // A listener serves one path for its lifetime: a second call after a success returns false and
  // changes nothing.
  if (fd_ >= 0 || !Address(path, address)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  ::unlink(path.c_str());
  struct stat st {};
  // The order matters: bind creates the file, chmod narrows it to this user before listen lets
  // connections in, and lstat then notes its inode for the destructor.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0 || ::lstat(path.c_str(), &st) != 0) {
    ::close(fd);
    return false;
  }
  // The members are set once everything has succeeded, so after a failure the object is unchanged
  // and Listen() can be tried again.
  fd_ = fd;
  path_ = path;
  inode_ = st.st_ino;
  readable_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(readable_, &QSocketNotifier::activated, this, &LocalListener::newConnection);
  return true;
}

LocalConnection* LocalListener::NextConnection() {
  if (fd_ < 0) return nullptr;
  // The flags must be given here, because an accepted socket does not inherit them from the
  // listening one on Linux.
  const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd >= 0) return new LocalConnection(fd, this);
  if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
    // The waiting connection stays and the socket readable: without a pause
    // this would spin until a file handle is free.
    readable_->setEnabled(false);
    // With the listener as context, the timer's call is dropped if the listener is deleted during
    // the pause.
    QTimer::singleShot(100, this, [this] { readable_->setEnabled(true); });
  }
  return nullptr;
}

// The outcome starts as NoAnswer, so each plain `return exchange` below reports that; the other
// outcomes are set explicitly.
LocalExchange ExchangeLocally(const std::string& path, std::string_view request, std::size_t answerSize,
                              std::chrono::steady_clock::time_point deadline, const std::function<bool(int)>& accept) {
  LocalExchange exchange;
  sockaddr_un address;
  if (!Address(path, address)) {
    exchange.outcome = LocalExchange::Outcome::NobodyListens;
    return exchange;
  }
  const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (socket.get() < 0) return exchange;
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    if (errno == EAGAIN || errno == EINTR) return exchange;  // its queue is full: busy
    if (errno != EINPROGRESS) {
      exchange.outcome = LocalExchange::Outcome::NobodyListens;
      return exchange;
    }
    // Writability only says that the connection attempt has ended. SO_ERROR tells whether it
    // succeeded.
    int error = 0;
    socklen_t length = sizeof(error);
    if (!WaitFor(socket.get(), POLLOUT, deadline) ||
        ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
      return exchange;
  }
  // Asked before the first byte is sent, so a refused process at the other end learns nothing of
  // the request.
  if (!accept(socket.get())) {
    exchange.outcome = LocalExchange::Outcome::Refused;
    return exchange;
  }
  // A send may take just part of the bytes. For 100 bytes of which 60 go out, `sent` is 60 and the
  // next round offers the remaining 40.
  for (std::size_t sent = 0; sent < request.size();) {
    const ssize_t n = ::send(socket.get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!WaitFor(socket.get(), POLLOUT, deadline)) return exchange;
    } else {
      return exchange;
    }
  }
  // Reads no more than is still wanted: for an answer of 100 bytes, at most 64 and then the rest.
  // With an answerSize of 0 the loop is skipped and a fully sent request counts as answered.
  while (exchange.answer.size() < answerSize) {
    if (!WaitFor(socket.get(), POLLIN, deadline)) return exchange;
    char buffer[64];
    const ssize_t n =
        ::recv(socket.get(), buffer, std::min(sizeof(buffer), answerSize - exchange.answer.size()), 0);
    if (n > 0) {
      exchange.answer.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      // The part received so far stays in `answer`, but the outcome remains NoAnswer.
      return exchange;  // closed before a full answer
    }
  }
  exchange.outcome = LocalExchange::Outcome::Answered;
  return exchange;
}

}  // namespace kladdo
