// SPDX-License-Identifier: GPL-3.0-or-later
// The folder of the hand-over socket: only one that this user alone can
// write is taken, and the other end of a connection is asked who it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "handover/PrivateSocket.h"

namespace kladdo {
namespace {

// Builds small folder trees on disk and checks where PrivateSocketPath is willing to put the
// socket, then who PeerIsThisUser takes the other end of a connection to be. The fixture hands out
// fresh base folders and removes them after the test. In the big table a row first spoils the
// places or the folders, then the path is asked for under the row's umask, and path and mode are
// compared. Cases that need a second user hand things to kNobody, which takes root, so they are
// skipped for ordinary users.
constexpr uid_t kNobody = 65534;

// Uses lstat so that a link is judged itself and not its target. The mask keeps the sticky, setuid
// and setgid bits, and a path that cannot be read gives 0, which can't be mistaken for 0700.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class PrivateSocketTest : public ::testing::Test {
 protected:
  // Cleaning up here and not at the end of a test body also covers tests that an ASSERT leaves
  // early.
  ~PrivateSocketTest() override {
    for (const std::string& base : bases_) std::filesystem::remove_all(base);
  }
  // A fresh folder with a private "run" and an ordinary "tmp" in it.
  std::string NewBase() {
    // mkdtemp replaces the six X in place, so it needs this writable string, and base holds the
    // real name afterwards.
    std::string base = (std::filesystem::temp_directory_path() / "kladdo-socket-XXXXXX").string();
    if (!::mkdtemp(base.data())) ADD_FAILURE() << "no temporary folder";
    // Remembered before the subfolders are made, so the base is removed even if one of them fails.
    // The mode given to mkdir is cut by the umask, 01777 under 022 becoming 01755, which is why
    // tmp gets a chmod as well.
    bases_.push_back(base);
    ::mkdir((base + "/run").c_str(), 0700);
    ::mkdir((base + "/tmp").c_str(), 01777);
    ::chmod((base + "/tmp").c_str(), 01777);
    return base;
  }
  std::vector<std::string> bases_;
};

TEST_F(PrivateSocketTest, OnlyAFolderOfThisUserAloneHoldsTheSocket) {
  // Runtime is the kladdo folder inside the runtime folder, Fallback the folder with the user's
  // number under tmp, and Nowhere an empty path because neither was acceptable.
  enum class Where { Runtime, Fallback, Nowhere };
  struct Row {
    const char* name;
    // Runs before the path is asked for. It may change the places, the folders on disk, or both.
    std::function<void(SocketPlaces&, const std::string& base)> set;
    Where where;
    bool needsRoot = false;  // to hand a folder to another user
    mode_t umask = 022;
  };
  const std::string uid = std::to_string(::getuid());
  // For user 1000 this is base/tmp/kladdo-1000, the folder the fallback must use.
  const auto own = [&](const std::string& base) { return base + "/tmp/kladdo-" + uid; };
  // An ASSERT inside a lambda returns from the lambda alone. The test is marked as failed, but the
  // row goes on.
  const auto privateFolder = [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path; };
  // The rows go from the runtime folder to its kladdo subfolder and then to the fallback. A bad
  // runtime folder must lead to the fallback, while a bad fallback must give no path at all, since
  // there is no third place to try.
  const std::vector<Row> rows = {
      {"a private runtime folder", [](SocketPlaces&, const std::string&) {}, Where::Runtime},
      {"a runtime folder with a slash at the end", [](SocketPlaces& p, const std::string&) { p.runtimeDir += "/"; },
       Where::Runtime},
      {"no runtime folder", [](SocketPlaces& p, const std::string&) { p.runtimeDir.clear(); }, Where::Fallback},
      {"a runtime folder that is not there",
       [](SocketPlaces& p, const std::string& base) { p.runtimeDir = base + "/weg"; }, Where::Fallback},
      {"a relative runtime folder", [](SocketPlaces& p, const std::string&) { p.runtimeDir = "run"; }, Where::Fallback},
      {"a runtime folder the group may write",
       [](SocketPlaces&, const std::string& base) { ::chmod((base + "/run").c_str(), 0770); }, Where::Fallback},
      {"a runtime folder others may write",
       [](SocketPlaces&, const std::string& base) { ::chmod((base + "/run").c_str(), 0703); }, Where::Fallback},
      {"a runtime folder that is a link",
       [](SocketPlaces& p, const std::string& base) {
         // The target is the private run folder itself, so nothing but being a link can rule this
         // place out.
         ASSERT_EQ(::symlink((base + "/run").c_str(), (base + "/link").c_str()), 0);
         p.runtimeDir = base + "/link";
       },
       Where::Fallback},
      {"a runtime folder of another user",
       [](SocketPlaces&, const std::string& base) { ASSERT_EQ(::chown((base + "/run").c_str(), kNobody, kNobody), 0); },
       Where::Fallback, true},
      {"its kladdo folder open to others",
       [](SocketPlaces&, const std::string& base) {
         ASSERT_EQ(::mkdir((base + "/run/kladdo").c_str(), 0700), 0);
         ::chmod((base + "/run/kladdo").c_str(), 0755);
       },
       Where::Fallback},
      {"its kladdo folder a link to a private folder",
       [&](SocketPlaces&, const std::string& base) {
         privateFolder(base + "/anderswo");
         ASSERT_EQ(::symlink((base + "/anderswo").c_str(), (base + "/run/kladdo").c_str()), 0);
       },
       Where::Fallback},
      {"its kladdo folder of another user",
       [&](SocketPlaces&, const std::string& base) {
         privateFolder(base + "/run/kladdo");
         ASSERT_EQ(::chown((base + "/run/kladdo").c_str(), kNobody, kNobody), 0);
       },
       Where::Fallback, true},
      {"a runtime folder too deep for a socket's name",
       [&](SocketPlaces& p, const std::string& base) {
         // The 100 letters, "/kladdo/" and the 16 letters of the name already make 124 bytes, more
         // than the 108 that sun_path holds on Linux. The folder is otherwise private, so the
         // length alone decides.
         p.runtimeDir = base + "/" + std::string(100, 'r');
         privateFolder(p.runtimeDir);
       },
       Where::Fallback},
      {"a fallback folder made under a tight umask", [](SocketPlaces& p, const std::string&) { p.runtimeDir.clear(); },
       Where::Fallback, false, 0277},
      {"a fallback folder that is open to others",
       [&](SocketPlaces& p, const std::string& base) {
         // Without a runtime folder the fallback is the one candidate left, and refusing it has to
         // show as an empty path.
         p.runtimeDir.clear();
         privateFolder(own(base));
         ::chmod(own(base).c_str(), 0755);
       },
       Where::Nowhere},
      {"a fallback folder with the sticky bit",
       [&](SocketPlaces& p, const std::string& base) {
         p.runtimeDir.clear();
         // The later chmod to 01700 gives nobody else any access, yet the folder is refused: its
         // mode has to be 0700 with no further bits.
         privateFolder(own(base));
         ::chmod(own(base).c_str(), 01700);
       },
       Where::Nowhere},
      {"a fallback folder that is a link to a private folder",
       [&](SocketPlaces& p, const std::string& base) {
         p.runtimeDir.clear();
         privateFolder(base + "/anderswo");
         ASSERT_EQ(::symlink((base + "/anderswo").c_str(), own(base).c_str()), 0);
       },
       Where::Nowhere},
      {"a fallback folder that is a file",
       [&](SocketPlaces& p, const std::string& base) {
         p.runtimeDir.clear();
         ::close(::open(own(base).c_str(), O_CREAT | O_WRONLY, 0600));
       },
       Where::Nowhere},
      {"a fallback folder of another user",
       [&](SocketPlaces& p, const std::string& base) {
         p.runtimeDir.clear();
         privateFolder(own(base));
         ASSERT_EQ(::chown(own(base).c_str(), kNobody, kNobody), 0);
       },
       Where::Nowhere, true},
      {"neither folder private",
       [&](SocketPlaces&, const std::string& base) {
         ::chmod((base + "/run").c_str(), 0777);
         privateFolder(own(base));
         ::chmod(own(base).c_str(), 0770);
       },
       Where::Nowhere},
  };
  const std::string name = "0123456789abcdef";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.needsRoot && ::geteuid() != 0) {
      std::printf("skipped without root: %s\n", row.name);
      continue;
    }
    // A new base for each row keeps links, owners and modes of one row away from the next.
    const std::string base = NewBase();
    SocketPlaces places{base + "/run", base + "/tmp"};
    row.set(places, base);
    // The row's umask covers just the call under test and is put back at once, so it can't affect
    // the checks or the next base. Under 0277 a mkdir with 0700 yields 0500, yet the row expects
    // 0700, so the mode may not be left to mkdir alone.
    const mode_t before = ::umask(row.umask);
    const std::string path = PrivateSocketPath(places, name);
    ::umask(before);
    switch (row.where) {
      case Where::Runtime:
        EXPECT_EQ(path, base + "/run/kladdo/" + name);
        EXPECT_EQ(ModeOf(base + "/run/kladdo"), 0700u);
        break;
      case Where::Fallback:
        EXPECT_EQ(path, own(base) + "/" + name);
        EXPECT_EQ(ModeOf(own(base)), 0700u);
        break;
      case Where::Nowhere:
        EXPECT_EQ(path, "");
        break;
    }
  }
}

TEST_F(PrivateSocketTest, AFolderFoundIsNeverMadePrivateAfterwards) {
  const std::string base = NewBase();
  ASSERT_EQ(::mkdir((base + "/run/kladdo").c_str(), 0700), 0);
  ASSERT_EQ(::chmod((base + "/run/kladdo").c_str(), 0750), 0);
  const SocketPlaces places{base + "/run", base + "/tmp"};
  // rfind with position 0 looks for a match at the start and nowhere else, so this is a test for
  // the prefix.
  EXPECT_NE(PrivateSocketPath(places, "s").rfind(base + "/tmp/", 0), std::string::npos);
  EXPECT_EQ(ModeOf(base + "/run/kladdo"), 0750u) << "someone may have put something there already";
}

TEST_F(PrivateSocketTest, ThePeerOfAConnectionIsAskedWhoItIs) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // Both ends of the pair were made by this process, so the peer is this user.
  EXPECT_TRUE(PeerIsThisUser(pair[0]));
  ::close(pair[0]);
  ::close(pair[1]);
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  EXPECT_FALSE(PeerIsThisUser(pipeEnds[0])) << "not a socket";
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  EXPECT_FALSE(PeerIsThisUser(-1));
}

TEST_F(PrivateSocketTest, AListenerOfAnotherUserIsNotThisUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can listen as another user";
  const std::string path = NewBase() + "/run/s";
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  // The child reports on ready that it is listening, and the parent ends the child by closing its
  // end of hold.
  int ready[2], hold[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(hold), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit on every way out. Returning from the test body would run the
  // fixture's cleanup and the remaining tests a second time in the child.
  if (child == 0) {
    // Bound as this user, listening as another: the peer is who listens.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // The order matters: bind has to create the name in the 0700 run folder while still root,
    // setgid needs the rights that setuid gives up, and listen comes last so that it happens as
    // the other user.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::setgid(kNobody) != 0 ||
        ::setuid(kNobody) != 0 || ::listen(fd, 1) != 0)
      ::_exit(1);
    (void)!::write(ready[1], "x", 1);
    // Listening until the test is done with it (or gone): the end of the pipe.
    ::close(hold[1]);
    // The read blocks until no write end of hold is open, which is why the child closed its own
    // copy first. Otherwise it would wait for itself.
    char end = 0;
    (void)!::read(hold[0], &end, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(hold[0]);
  char c = 0;
  // The parent has closed its own write end, so a child that failed before writing gives end of
  // file, a result of 0, and the test fails instead of hanging.
  ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the other user's listener did not start";
  ::close(ready[0]);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // Connecting succeeds without an accept, because the kernel puts the connection into the
  // listener's backlog.
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Has to be asked while the child is still listening. Closing hold[1] afterwards ends the
  // child's read, and only then can waitpid return.
  EXPECT_FALSE(PeerIsThisUser(fd));
  ::close(fd);
  ::close(hold[1]);
  ::waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace kladdo
