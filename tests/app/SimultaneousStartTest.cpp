// SPDX-License-Identifier: GPL-3.0-or-later
// Many files opened at once: a file manager starts Kladdo once per file, all
// in the same moment. One copy runs, every other one hands its file over and
// ends; one that cannot hand over shows its box and still ends on SIGTERM.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QSysInfo>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessFixture.h"
#include "app/SingleInstance.h"
#include "sheets/Computer.h"

namespace kladdo::testing {
namespace {

using namespace std::chrono_literals;

class SimultaneousStartTest : public ProcessFixture {
 protected:
  SimultaneousStartTest() {
    // The real program's sockets and boxes go to this test's folder.
    ::mkdir(RunDir().c_str(), 0700);
    environment_.Set("XDG_RUNTIME_DIR", RunDir());
    environment_.Set("KLADDO_TEST_DIALOG_LOG", DialogLog());
  }
  std::string RunDir() const { return Dir() + "/run"; }
  std::string DialogLog() const { return Dir() + "/dialoge.log"; }
  std::string Lock() const { return DataDir() + "/kladdo-" + ThisComputer() + ".lock"; }

  // Every text the running copy has kept of what it was shown: the versions,
  // the backup and sheet a.
  std::set<std::string> TextsKept() const {
    std::set<std::string> texts{BackupFile(), SheetFile(1)};
    const QDir history(QString::fromStdString(DataDir() + "/verlauf"));
    for (const QString& name : history.entryList(QDir::Files))
      texts.insert(ReadFile(DataDir() + "/verlauf/" + name.toStdString()));
    return texts;
  }

  struct Round {
    int handedOver = 0;  // second starts that ended with 0
    int arrived = 0;     // their files whose text the running copy kept
    int runners = 0;     // processes still running once the others ended
  };

  // `count` starts at once, each with its own small file, on a fresh data
  // folder; after a crash its copy's lock is left there.
  Round StartAtOnce(int count, int round, bool afterCrash) {
    QDir(QString::fromStdString(DataDir())).removeRecursively();
    QDir(QString::fromStdString(Dir() + "/state")).removeRecursively();
    QDir().mkpath(QString::fromStdString(DataDir()));
    if (afterCrash) WriteFile(Lock(), "999999\nkladdo\n" + QSysInfo::machineHostName().toStdString() + "\n");
    std::vector<std::string> files, texts;
    for (int i = 0; i < count; ++i) {
      files.push_back(Dir() + "/runde-" + std::to_string(round) + "/datei-" + std::to_string(i) + ".txt");
      texts.push_back("Runde " + std::to_string(round) + ", Datei " + std::to_string(i) + "\r\n");
      WriteFile(files.back(), texts.back());
    }
    std::vector<QProcess*> started;
    for (const std::string& file : files) started.push_back(&Launch("", {}, {QString::fromStdString(file)}));
    const auto stillRunning = [&] {
      return std::count_if(started.begin(), started.end(),
                           [](QProcess* p) { return p->state() != QProcess::NotRunning; });
    };
    Round r;
    // A second start never waits longer than its bounded patience.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stillRunning() <= 1; }, 45000)) << stillRunning() << " still running";
    r.runners = static_cast<int>(stillRunning());
    QProcess* runner = nullptr;
    std::vector<int> handed;
    for (int i = 0; i < count; ++i) {
      if (started[i]->state() != QProcess::NotRunning)
        runner = started[i];
      else if (started[i]->exitStatus() == QProcess::NormalExit && started[i]->exitCode() == 0)
        handed.push_back(i);
    }
    r.handedOver = static_cast<int>(handed.size());
    if (!runner) return r;
    // Each file but the last one shown goes to the history when the next one
    // comes; the last one is in sheet a once the running copy has saved.
    const auto keptOfHanded = [&] {
      const std::set<std::string> kept = TextsKept();
      return std::count_if(handed.begin(), handed.end(), [&](int i) { return kept.count(texts[i]) > 0; });
    };
    // Files that never come are counted below.
    (void)QTest::qWaitFor([&] { return keptOfHanded() + 1 >= static_cast<long>(handed.size()); }, 15000);
    ::kill(static_cast<pid_t>(runner->processId()), SIGTERM);
    EXPECT_TRUE(runner->waitForFinished(30000));
    r.arrived = static_cast<int>(keptOfHanded());
    return r;
  }

  void Rounds(int count, int rounds, bool afterCrash = false) {
    int handedOver = 0, arrived = 0;
    for (int round = 0; round < rounds; ++round) {
      SCOPED_TRACE("round " + std::to_string(round + 1) + " of " + std::to_string(count) + " starts");
      const Round r = StartAtOnce(count, round, afterCrash);
      EXPECT_EQ(r.runners, 1) << "exactly one copy runs";
      EXPECT_EQ(r.handedOver, count - 1) << "every other start handed over and ended with 0";
      EXPECT_EQ(r.arrived, r.handedOver) << "every file handed over was opened";
      handedOver += r.handedOver;
      arrived += r.arrived;
    }
    const int sent = (count - 1) * rounds;
    std::cout << "[          ] " << count << " starts at once" << (afterCrash ? " after a crash" : "") << ", " << rounds
              << " rounds: hand-overs arrived: " << arrived << " of " << sent << " (" << handedOver
              << " ended with 0)\n";
    const std::string told = ReadFile(DialogLog());
    EXPECT_EQ(told.find("Kladdo läuft bereits"), std::string::npos) << told;
  }

  // A second start blocks while it hands over: it does so from another
  // thread, and this one serves meanwhile.
  Result HandOverFromSecond(const std::string& file) {
    SingleInstance second(DataDir());
    auto done = std::async(std::launch::async, [&] { return second.HandOver(file); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.wait_for(0s) == std::future_status::ready; }, 20000));
    return done.get();
  }

  ScopedEnvironment environment_;
};

TEST_F(SimultaneousStartTest, FilesThatComeBeforeTheWindowIsReadyOpenOneAfterTheOtherInTheirOrder) {
  QDir().mkpath(QString::fromStdString(DataDir()));
  SingleInstance first(DataDir());
  ASSERT_EQ(first.Acquire(), SingleInstance::Outcome::Acquired);
  bool ready = false;
  first.DeliverWhen([&ready] { return ready; });
  std::vector<std::string> opened;
  int raises = 0;
  QObject::connect(&first, &SingleInstance::activationRequested, [&raises] { ++raises; });
  QObject::connect(&first, &SingleInstance::openRequested, [&](const std::string& file) {
    opened.push_back(file);
    // Opening the first shows a box, and another file comes meanwhile.
    if (file != "/tmp/a.txt") return;
    EXPECT_TRUE(HandOverFromSecond("/tmp/d.txt").ok());
    opened.push_back("a fertig");
  });
  for (const char* file : {"/tmp/a.txt", "/tmp/b.txt", "/tmp/c.txt"}) {
    const Result handedOver = HandOverFromSecond(file);
    EXPECT_TRUE(handedOver.ok()) << handedOver.reason();
  }
  EXPECT_TRUE(HandOverFromSecond("").ok());
  EXPECT_EQ(raises, 1) << "coming to the front does not wait";
  EXPECT_TRUE(opened.empty()) << "nothing opened before the window is ready";
  ready = true;
  EXPECT_TRUE(QTest::qWaitFor([&] { return opened.size() == 5; }, 5000));
  EXPECT_EQ(opened, (std::vector<std::string>{"/tmp/a.txt", "a fertig", "/tmp/b.txt", "/tmp/c.txt", "/tmp/d.txt"}));
}

TEST_F(SimultaneousStartTest, FiveFilesOpenedAtOnceAllReachTheRunningCopy) { Rounds(5, 5); }

TEST_F(SimultaneousStartTest, TwentyFilesOpenedAtOnceAllReachTheRunningCopy) { Rounds(20, 3); }

TEST_F(SimultaneousStartTest, AfterACrashOneOfManyStartsTakesTheLockAndTheOthersReachIt) {
  Rounds(20, 2, /*afterCrash=*/true);
}

// The signals the process catches, from the kernel's own view of it.
std::optional<unsigned long long> CaughtSignals(qint64 pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
  return std::nullopt;
}
bool Catches(unsigned long long mask, int sig) { return (mask >> (sig - 1)) & 1; }

TEST_F(SimultaneousStartTest, ASecondStartThatWaitsInVainEndsOnSigterm) {
  environment_.Unset("KLADDO_TEST_DIALOG_LOG");  // a real box, as the user gets it
  QDir().mkpath(QString::fromStdString(DataDir()));
  // A live process holds the lock and listens, but never answers.
  QLockFile lock(QString::fromStdString(Lock()));
  ASSERT_TRUE(lock.tryLock(0));
  const std::string path = SingleInstance(DataDir()).SocketPath();
  ASSERT_FALSE(path.empty());
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  WriteFile(Dir() + "/brief.txt", "Lieber Hans\r\n");

  QProcess& second = Launch("", {}, {QString::fromStdString(Dir() + "/brief.txt")});
  // Its connection waiting to be taken: the second start is handing over.
  pollfd p{listener, POLLIN, 0};
  ASSERT_TRUE(QTest::qWaitFor([&] { return ::poll(&p, 1, 0) == 1; }, 30000));
  const auto caught = CaughtSignals(second.processId());
  ASSERT_TRUE(caught);
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) EXPECT_FALSE(Catches(*caught, sig)) << "signal " << sig;
  ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
  EXPECT_TRUE(second.waitForFinished(3000)) << "still there after SIGTERM";
  EXPECT_EQ(second.exitStatus(), QProcess::CrashExit);
  ::close(listener);
}

}  // namespace
}  // namespace kladdo::testing
