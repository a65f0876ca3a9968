// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over of a second start: the socket in a folder of the user's own,
// the peers asked who they are, a few connections served for a few seconds,
// only exact requests taken; and what the real program does when it fails.
#include <grp.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "ProcessFixture.h"
#include "app/SingleInstance.h"
#include "handover/HandOverRequest.h"
#include "sheets/Computer.h"

namespace kladdo::testing {
namespace {

using namespace std::chrono_literals;

constexpr uid_t kNobody = 65534;

struct Received {
  std::vector<std::string> files;
  int raises = 0;
};

class HandOverTest : public ProcessFixture {
 protected:
  HandOverTest() {
    // The real program's sockets go to this test's folder too.
    ::mkdir(RunDir().c_str(), 0700);
    environment_.Set("XDG_RUNTIME_DIR", RunDir());
    ::mkdir((Dir() + "/tmp").c_str(), 01777);
    ::chmod((Dir() + "/tmp").c_str(), 01777);
    QDir().mkpath(QString::fromStdString(DataDir()));
  }
  std::string RunDir() const { return Dir() + "/run"; }
  SocketPlaces Places() const { return {RunDir(), Dir() + "/tmp"}; }

  // The first copy, with what it is handed noted down.
  std::unique_ptr<SingleInstance> First(Received& got, int timeoutMs = SingleInstance::kConnectionTimeoutMs) {
    auto first = std::make_unique<SingleInstance>(DataDir(), Places());
    first->SetConnectionTimeout(timeoutMs);
    EXPECT_EQ(first->Acquire(), SingleInstance::Outcome::Acquired);
    QObject::connect(first.get(), &SingleInstance::openRequested,
                     [&got](const std::string& f) { got.files.push_back(f); });
    QObject::connect(first.get(), &SingleInstance::activationRequested, [&got] { ++got.raises; });
    return first;
  }
  // A second start blocks while it hands over: it does so from another
  // thread, and this one serves meanwhile.
  Result HandOverFromSecond(const std::string& file) {
    SingleInstance second(DataDir(), Places());
    auto done = std::async(std::launch::async, [&] { return second.HandOver(file); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.wait_for(0s) == std::future_status::ready; }, 20000));
    return done.get();
  }
  std::unique_ptr<QLocalSocket> Connect(const std::string& path) {
    auto s = std::make_unique<QLocalSocket>();
    s->connectToServer(QString::fromStdString(path));
    EXPECT_TRUE(s->waitForConnected(2000));
    return s;
  }
  static bool ClosedWithin(QLocalSocket& s, int ms) {
    return QTest::qWaitFor([&] { return s.state() == QLocalSocket::UnconnectedState; }, ms);
  }
  void Term(QProcess& p) {
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    EXPECT_TRUE(p.waitForFinished(30000));
  }
  bool Finished(QProcess& p) {
    return QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 30000);
  }

  ScopedEnvironment environment_;
};

TEST_F(HandOverTest, ASecondCopyHandsOverOnlyThroughAFolderOfTheUsersOwn) {
  const std::string uid = std::to_string(::getuid());
  const std::string fallback = Dir() + "/tmp/kladdo-" + uid + "/";
  struct Row {
    const char* name;
    std::function<void()> spoil;
    std::string listensIn;  // empty: nowhere
  };
  const std::vector<Row> rows = {
      {"a private runtime folder", [] {}, RunDir() + "/kladdo/"},
      {"a runtime folder that others may write", [&] { ::chmod(RunDir().c_str(), 0777); }, fallback},
      {"a kladdo folder in it that others may read",
       [&] {
         ::mkdir((RunDir() + "/kladdo").c_str(), 0700);
         ::chmod((RunDir() + "/kladdo").c_str(), 0755);
       },
       fallback},
      {"neither: the runtime folder open, the fallback a link",
       [&] {
         ::chmod(RunDir().c_str(), 0777);
         ::mkdir((Dir() + "/anderswo").c_str(), 0700);
         EXPECT_EQ(::symlink((Dir() + "/anderswo").c_str(), fallback.substr(0, fallback.size() - 1).c_str()), 0);
       },
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.spoil();
    Received got;
    {
      auto first = First(got);
      const std::string socket = first->ListeningPath();
      if (row.listensIn.empty()) {
        EXPECT_EQ(socket, "");
        const Result handedOver = HandOverFromSecond("/tmp/brief.txt");
        ASSERT_FALSE(handedOver.ok());
        EXPECT_NE(handedOver.reason().find(fallback.substr(0, fallback.size() - 1)), std::string::npos)
            << handedOver.reason();
      } else {
        EXPECT_EQ(socket.rfind(row.listensIn, 0), 0u) << socket;
        struct stat st {};
        ASSERT_EQ(::lstat(socket.c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u) << "the socket is the user's alone";
        const Result file = HandOverFromSecond("/tmp/brief.txt");
        EXPECT_TRUE(file.ok()) << file.reason();
        const Result raise = HandOverFromSecond("");
        EXPECT_TRUE(raise.ok()) << raise.reason();
      }
    }
    EXPECT_EQ(got.files,
              row.listensIn.empty() ? std::vector<std::string>{} : std::vector<std::string>{"/tmp/brief.txt"});
    EXPECT_EQ(got.raises, row.listensIn.empty() ? 0 : 1);
    // Back to a clean slate for the next row.
    ::chmod(RunDir().c_str(), 0700);
    QDir(QString::fromStdString(RunDir() + "/kladdo")).removeRecursively();
    ::unlink(fallback.substr(0, fallback.size() - 1).c_str());
    QDir(QString::fromStdString(fallback)).removeRecursively();
  }
}

TEST_F(HandOverTest, HeldConnectionsNeitherUseUpTheFileHandlesNorStopTheHandOver) {
  Received got;
  auto first = First(got, 3000);
  const std::string socket = first->ListeningPath();
  ASSERT_FALSE(socket.empty());
  std::vector<std::unique_ptr<QLocalSocket>> held;
  for (int i = 0; i < 40; ++i) held.push_back(Connect(socket));
  const auto stillOpen = [&] {
    return std::count_if(held.begin(), held.end(),
                         [](const auto& s) { return s->state() == QLocalSocket::ConnectedState; });
  };
  // Those beyond the few are closed at once, not after the time out.
  EXPECT_TRUE(QTest::qWaitFor([&] { return stillOpen() <= SingleInstance::kMaxConnections; }, 1000));
  EXPECT_EQ(stillOpen(), SingleInstance::kMaxConnections);
  // The few that say nothing go when their time is up.
  EXPECT_TRUE(QTest::qWaitFor([&] { return stillOpen() == 0; }, 10000));
  const Result handedOver = HandOverFromSecond("/tmp/brief.txt");
  EXPECT_TRUE(handedOver.ok()) << handedOver.reason();
  EXPECT_EQ(got.files, std::vector<std::string>{"/tmp/brief.txt"});
}

TEST_F(HandOverTest, AConnectionThatDoesNotFinishItsRequestIsClosedWhenItsTimeIsUp) {
  Received got;
  auto first = First(got, 400);
  for (const std::string sent : {"", "open\n/tmp/brief", "rai"}) {
    SCOPED_TRACE(sent);
    auto s = Connect(first->ListeningPath());
    s->write(sent.data(), static_cast<qint64>(sent.size()));
    QTest::qWait(150);
    EXPECT_EQ(s->state(), QLocalSocket::ConnectedState) << "closed before its time";
    EXPECT_TRUE(ClosedWithin(*s, 3000));
    EXPECT_EQ(s->readAll().toStdString(), "");
  }
  EXPECT_TRUE(got.files.empty());
  EXPECT_EQ(got.raises, 0);
}

TEST_F(HandOverTest, WhatIsNotExactlyOneRequestIsDroppedWithoutAnAnswer) {
  using namespace std::string_literals;
  Received got;
  auto first = First(got);  // the full time: what closes them here is not the time out
  const std::vector<std::pair<const char*, std::string>> rows = {
      {"a line longer than any path", "open\n/" + std::string(kMaxHandOverRequest, 'x')},
      {"a megabyte", "open\n/" + std::string(1 << 20, 'x') + "\n"},
      {"two requests", "open\n/tmp/brief.txt\nraise\n"},
      {"a relative path", "open\nbrief.txt\n"},
      {"a NUL in the path", "open\n/tmp/brief.txt\0.exe\n"s},
      {"an empty path", "open\n\n"},
      {"something else", "hallo\n"},
  };
  for (const auto& [name, sent] : rows) {
    SCOPED_TRACE(name);
    auto s = Connect(first->ListeningPath());
    s->write(sent.data(), static_cast<qint64>(sent.size()));
    EXPECT_TRUE(ClosedWithin(*s, 2000));
    EXPECT_EQ(s->readAll().toStdString(), "");
  }
  EXPECT_TRUE(got.files.empty());
  EXPECT_EQ(got.raises, 0);
  const Result handedOver = HandOverFromSecond("/tmp/brief.txt");
  EXPECT_TRUE(handedOver.ok()) << handedOver.reason();
}

TEST_F(HandOverTest, AServerAtTheOldSharedNameIsNeverAsked) {
  // Anyone could bind this name in the shared temporary folder first; the
  // test takes it over from the running copy, as a stranger's server would.
  PutSheet(1, "mein Blatt a\r\n");
  WriteFile(Dir() + "/brief.txt", "Lieber Hans\r\n");
  QProcess& first = Launch("");
  const std::string socket = SingleInstance(DataDir()).SocketPath();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FileExists(socket); }, 30000)) << socket;
  const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(DataDir()), QCryptographicHash::Sha1);
  const QString oldName = QDir::tempPath() + "/kladdo-" + QString::number(::getuid()) + "-" + hash.toHex().left(16);
  QLocalServer::removeServer(oldName);
  QLocalServer stranger;
  ASSERT_TRUE(stranger.listen(oldName));
  int asked = 0;
  QObject::connect(&stranger, &QLocalServer::newConnection, [&] {
    while (QLocalSocket* s = stranger.nextPendingConnection()) {
      ++asked;
      s->write("ok\n");
    }
  });
  QTest::qWait(500);  // the window is up
  QProcess& second = Launch("", {}, {QString::fromStdString(Dir() + "/brief.txt")});
  ASSERT_TRUE(Finished(second));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(asked, 0);
  Term(first);
  EXPECT_EQ(SheetFile(1), "Lieber Hans\r\n") << "the running copy got the file";
}

TEST_F(HandOverTest, ASecondStartThatCannotHandOverSaysSoAndFailsAndNothingIsLost) {
  PutSheet(1, "mein Blatt a\r\n");
  WriteFile(Dir() + "/brief.txt", "Lieber Hans\r\n");
  QProcess& first = Launch("");
  const std::string socket = SingleInstance(DataDir()).SocketPath();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FileExists(socket); }, 30000)) << socket;
  // Opened to the group after the first copy listened there: the second
  // start no longer trusts the folder.
  ASSERT_EQ(::chmod((RunDir() + "/kladdo").c_str(), 0750), 0);
  const std::string log = Dir() + "/dialoge.log";
  environment_.Set("KLADDO_TEST_DIALOG_LOG", log);
  QProcess& second = Launch("", {}, {QString::fromStdString(Dir() + "/brief.txt")});
  environment_.Unset("KLADDO_TEST_DIALOG_LOG");
  ASSERT_TRUE(Finished(second));
  EXPECT_NE(second.exitCode(), 0);
  const std::string told = ReadFile(log);
  EXPECT_EQ(told.rfind("MESSAGE\nKladdo läuft bereits mit dem Datenordner\n" + DataDir(), 0), 0u) << told;
  EXPECT_NE(told.find("Die Datei \"" + Dir() + "/brief.txt\" wurde nicht geöffnet."), std::string::npos) << told;
  EXPECT_NE(told.find("Die Übergabe an das laufende Kladdo ist nicht gelungen: "), std::string::npos) << told;
  ::chmod((RunDir() + "/kladdo").c_str(), 0700);
  EXPECT_EQ(first.state(), QProcess::Running);
  Term(first);
  EXPECT_EQ(SheetFile(1), "mein Blatt a\r\n");
}

// Another user needs root here: a child process that becomes "nobody".
class HandOverOtherUserTest : public HandOverTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as another user here";
  }
  static constexpr int kCannotAct = -100;
  static constexpr int kStayedOpen = -200;
  struct Child {
    pid_t pid = -1;
    int ready = -1;   // a byte once the child is set
    int result = -1;  // the number it reports
  };
  // Only system calls in the child: the parent has threads.
  static Child Start(const std::function<int(int ready)>& act) {
    int ready[2], result[2];
    if (::pipe(ready) != 0 || ::pipe(result) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int n = act(ready[1]);
      (void)!::write(result[1], &n, sizeof n);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(result[1]);
    return {pid, ready[0], result[0]};
  }
  static bool WaitReady(const Child& c) {
    pollfd p{c.ready, POLLIN, 0};
    char byte = 0;
    return ::poll(&p, 1, 5000) == 1 && ::read(c.ready, &byte, 1) == 1;
  }
  // Waits for the child, serving meanwhile; what it reported.
  static int Collect(const Child& c) {
    int status = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::waitpid(c.pid, &status, WNOHANG) == c.pid; }, 20000));
    int n = kCannotAct;
    if (::read(c.result, &n, sizeof n) != sizeof n) n = kCannotAct;
    ::close(c.ready);
    ::close(c.result);
    return n;
  }
  static bool BecomeNobody() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && ::getuid() == kNobody;
  }
  static sockaddr_un Address(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    return addr;
  }
  // The bytes that came before the other end closed; kStayedOpen when it
  // stayed open for two seconds.
  static int BytesUntilClosed(int fd) {
    int total = 0;
    char buffer[256];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 2000) == 1) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) return total;  // an end or a reset
      total += static_cast<int>(n);
    }
    return kStayedOpen;
  }
};

TEST_F(HandOverOtherUserTest, AListenerOfAnotherUserAtTheSocketIsNotHandedTheFile) {
  const std::string path = SingleInstance(DataDir(), Places()).SocketPath();
  ASSERT_FALSE(path.empty());
  const sockaddr_un addr = Address(path);
  // Bound where Kladdo listens, listening as "nobody", and saying "ok".
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  const Child child = Start([listener](int ready) {
    if (!BecomeNobody() || ::listen(listener, 4) != 0) return kCannotAct;
    (void)!::write(ready, "x", 1);
    int fd = -1;
    do fd = ::accept(listener, nullptr, nullptr);
    while (fd < 0 && (errno == EINTR || errno == ECONNABORTED));
    if (fd < 0) return kCannotAct - errno;  // the cause shows in the failure
    // The client may have hung up already: no SIGPIPE for that.
    (void)!::send(fd, "ok\n", 3, MSG_NOSIGNAL);
    return BytesUntilClosed(fd);
  });
  ::close(listener);
  ASSERT_TRUE(WaitReady(child));
  const Result handedOver = HandOverFromSecond("/tmp/geheim.txt");
  EXPECT_FALSE(handedOver.ok());
  EXPECT_NE(handedOver.reason().find("anderen Benutzer"), std::string::npos) << handedOver.reason();
  EXPECT_EQ(Collect(child), 0) << "the stranger heard nothing";
}

TEST_F(HandOverOtherUserTest, AConnectionOfAnotherUserIsDroppedUnheard) {
  Received got;
  auto first = First(got);
  const sockaddr_un addr = Address(first->ListeningPath());
  const std::string request = "open\n/tmp/geheim.txt\n";
  const Child child = Start([&](int) {
    // "nobody" that may still pass the private folder, as a stranger never could:
    // what is left to turn it away is the check of who it is.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2]{};
    caps[0].effective = caps[0].permitted = 1u << CAP_DAC_OVERRIDE;
    if (::prctl(PR_SET_KEEPCAPS, 1) != 0 || !BecomeNobody() || ::syscall(SYS_capset, &header, caps) != 0)
      return kCannotAct;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return kCannotAct;
    (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);  // a drop is no SIGPIPE
    return BytesUntilClosed(fd);
  });
  const int answer = Collect(child);
  if (answer == kCannotAct) GTEST_SKIP() << "no way here to connect as another user";
  EXPECT_EQ(answer, 0) << "closed at once, without an answer";
  EXPECT_TRUE(got.files.empty());
  const Result handedOver = HandOverFromSecond("/tmp/brief.txt");
  EXPECT_TRUE(handedOver.ok()) << handedOver.reason();
  EXPECT_EQ(got.files, std::vector<std::string>{"/tmp/brief.txt"});
}

}  // namespace
}  // namespace kladdo::testing
