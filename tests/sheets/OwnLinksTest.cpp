// SPDX-License-Identifier: GPL-3.0-or-later
// Writing through symbolic links: a link of the user's own is followed as
// ever; a link of another user, or one leading to another user's file, is
// not, and nothing outside changes. Files of "another user" are made with
// chown, so those rows need root; the rows for an ordinary user write
// towards files of root instead.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sheets/LineFile.h"
#include "sheets/OwnLinks.h"

namespace kladdo {
namespace {

// The rows that use this id run as root, whose id is 0, so the number only has to differ from
// that. chown takes bare numbers, so no such account has to exist.
constexpr uid_t kOtherUser = 4242;

// Any failed read gives the same marker. A guarded file that does not exist thus compares equal
// before and after a refused write, and one that was created by mistake shows up.
std::string Read(const std::string& path) {
  std::string bytes;
  return ReadFileBytes(path, bytes).ok() ? bytes : "<missing>";
}

// ASSERT in a void helper leaves the helper, not its caller, so a row's setUp runs on after a
// failed step. The test body looks for such a failure before it writes.
void Put(const std::string& path, const std::string& text) { ASSERT_TRUE(WriteFileAtomic(path, text).ok()) << path; }
void Link(const std::string& target, const std::string& link) { ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0); }
// lchown acts on the link itself. With chown the file behind it would change hands, and the rows
// about foreign links would test something else.
void GiveAway(const std::string& path) { ASSERT_EQ(::lchown(path.c_str(), kOtherUser, kOtherUser), 0) << path; }
bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Root passes the kernel's permission checks, so a refusal in the Root rows cannot come from
// there. The User row needs the opposite: for root, a file of root would be its own.
enum class Who { Root, User, Anyone };

struct LinkRow {
  const char* name;
  Who who;
  // Builds the case in folder `d`; gives the path Kladdo writes and the
  // file that must not change (empty: none).
  std::function<void(const std::string& d, std::string& write, std::string& guarded)> setUp;
  bool written;  // the write goes through
};

void PrintTo(const LinkRow& row, std::ostream* out) { *out << row.name; }

class OwnLinksTest : public ::testing::TestWithParam<LinkRow> {};

TEST_P(OwnLinksTest, WritesOnlyThroughTheUsersOwnLinks) {
  const LinkRow& row = GetParam();
  const bool root = ::geteuid() == 0;
  if (row.who == Who::Root && !root) GTEST_SKIP() << "files of another user are made with chown: root only";
  if (row.who == Who::User && root) GTEST_SKIP() << "runs as an ordinary user (scripts/test-as-user.sh)";
  QTemporaryDir dir;
  const std::string d = dir.path().toStdString();
  std::string write, guarded;
  row.setUp(d, write, guarded);
  if (::testing::Test::HasFatalFailure()) return;
  // Taken before the write, because renaming a new file onto the link's path would leave a regular
  // file there. Only the last part of the path counts: a file below a linked folder gives false.
  const bool wasLink = IsLink(write);
  const std::string before = guarded.empty() ? "" : Read(guarded);
  struct stat guardedBefore {};
  if (!guarded.empty()) ::lstat(guarded.c_str(), &guardedBefore);

  const Result r = WriteFileAtomic(write, "Geheimnis\r\n");
  EXPECT_EQ(r.ok(), row.written) << r.reason();
  if (!row.written) {
    // The reason has to name the link, so a write that fails for some unrelated cause does not
    // pass as a refusal.
    EXPECT_NE(r.reason().find("Verweis"), std::string::npos) << r.reason();
    EXPECT_EQ(r.reason().find("Geheimnis"), std::string::npos);
  }
  if (!guarded.empty()) {
    // In rows that are written, `guarded` is the file the write must arrive in, so it has to hold
    // the new text. In the others it must read as before.
    EXPECT_EQ(Read(guarded), row.written ? "Geheimnis\r\n" : before);
    struct stat after {};
    ::lstat(guarded.c_str(), &after);
    EXPECT_EQ(after.st_uid, guardedBefore.st_uid) << "the owner is kept";
  }
  EXPECT_EQ(IsLink(write), wasLink) << "a link stays a link";
}

const LinkRow kLinkRows[] = {
    {"NoLinkIsWrittenAsEver", Who::Anyone,
     [](const std::string& d, std::string& write, std::string& guarded) {
       write = guarded = d + "/01.txt";
       Put(write, "alt\r\n");
     },
     true},
    {"OwnLinkToOwnFileIsFollowed", Who::Anyone,
     [](const std::string& d, std::string& write, std::string& guarded) {
       guarded = d + "/woanders.txt";
       Put(guarded, "alt\r\n");
       write = d + "/01.txt";
       Link(guarded, write);
     },
     true},
    {"OwnFolderLinkIsFollowed", Who::Anyone,
     [](const std::string& d, std::string& write, std::string& guarded) {
       ::mkdir((d + "/echt").c_str(), 0700);
       // A relative target is resolved from the folder that holds the link, so this leads to
       // `d`/echt. The file in it does not exist yet; the write creates it.
       Link("echt", d + "/verlauf");
       write = d + "/verlauf/a.txt";
       guarded = d + "/echt/a.txt";
     },
     true},
    {"ALinkInACircleIsRefused", Who::Anyone,
     [](const std::string& d, std::string& write, std::string&) {
       // symlink does not check its target, so `a` can point to `b` before `b` exists. Following
       // `a` leads to `b` and back to `a`, without reaching a file.
       Link(d + "/b", d + "/a");
       Link(d + "/a", d + "/b");
       write = d + "/a";
     },
     false},
    {"OwnLinkToAnotherUsersFile", Who::Root,
     [](const std::string& d, std::string& write, std::string& guarded) {
       guarded = d + "/passwd";
       Put(guarded, "root:x:0:0\n");
       GiveAway(guarded);
       write = d + "/01.txt";
       Link(guarded, write);
     },
     false},
    {"AnotherUsersLinkToOwnFile", Who::Root,
     [](const std::string& d, std::string& write, std::string& guarded) {
       guarded = d + "/eigen.txt";
       Put(guarded, "eigen\n");
       write = d + "/kladdo.ini";
       Link(guarded, write);
       GiveAway(write);
     },
     false},
    {"AnotherUsersFolderLink", Who::Root,
     [](const std::string& d, std::string& write, std::string& guarded) {
       ::mkdir((d + "/fremd").c_str(), 0777);
       GiveAway(d + "/fremd");
       Link(d + "/fremd", d + "/verlauf");
       GiveAway(d + "/verlauf");
       write = d + "/verlauf/a_2026.txt";
       guarded = d + "/fremd/a_2026.txt";
     },
     false},
    {"DanglingLinkIntoAnotherUsersFolder", Who::Root,
     [](const std::string& d, std::string& write, std::string& guarded) {
       ::mkdir((d + "/fremd").c_str(), 0777);
       GiveAway(d + "/fremd");
       write = d + "/01.txt";
       // The target does not exist, so there is no file whose owner could be checked. The owner of
       // the folder has to decide, or the write would create neu.txt there.
       Link(d + "/fremd/neu.txt", write);
       guarded = d + "/fremd/neu.txt";
     },
     false},
    {"OwnLinkThroughAnotherUsersLink", Who::Root,
     [](const std::string& d, std::string& write, std::string& guarded) {
       guarded = d + "/eigen.txt";
       Put(guarded, "eigen\n");
       Link(guarded, d + "/zwischen");
       GiveAway(d + "/zwischen");
       write = d + "/01.txt";
       // The chain is 01.txt, zwischen, eigen.txt, and only the middle link is foreign. Checking
       // just the first link and the final file would let this write through.
       Link(d + "/zwischen", write);
     },
     false},
    {"AsUserOwnLinkToAFileOfRoot", Who::User,
     [](const std::string& d, std::string& write, std::string& guarded) {
       // Root's and writable by all: only the link check keeps it apart.
       guarded = "/dev/null";
       write = d + "/01.txt";
       Link(guarded, write);
     },
     false},
};

// The row names become part of the test names, so they must be unique and made of letters and
// digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, OwnLinksTest, ::testing::ValuesIn(kLinkRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kladdo
