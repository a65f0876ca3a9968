// SPDX-License-Identifier: GPL-3.0-or-later
// A sync tool's conflict copies in the data folder, and in the history
// folder when two computers kept a version under the same name.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "history/SheetHistory.h"
#include "sheets/LineFile.h"
#include "sync/ConflictCopies.h"

namespace kladdo {
namespace {

// Gives each test an empty folder of its own and a history on it whose clock stands still at
// 16:45:10 on 16 December 2026.
class ConflictCopiesTest : public ::testing::Test {
 protected:
  std::string Dir() const { return dir_.path().toStdString(); }
  void Put(const std::string& name, const std::string& bytes) { ASSERT_TRUE(WriteFileAtomic(Dir() + "/" + name, bytes).ok()); }
  bool Exists(const std::string& name) const {
    // lstat looks at the name itself, so a symbolic link counts as present whatever it points to.
    // With stat, the check on the link for sheet 5 would really ask about its target.
    struct stat st {};
    return ::lstat((Dir() + "/" + name).c_str(), &st) == 0;
  }
  std::string Read(const std::string& path) const {
    std::string data;
    return ReadFileBytes(path, data).ok() ? data : "<missing>";
  }

  QTemporaryDir dir_;
  // Must stay below dir_: members are initialised in order of declaration, and Dir() reads dir_
  // here.
  SheetHistory history_{Dir(), [] { return QDateTime(QDate(2026, 12, 16), QTime(16, 45, 10)); }};
};

// Covers three ways of naming a copy: a "sync-conflict" part before the extension, a bracketed
// "conflicted copy", and the same with a person's name in front. Only sheet 4 also has a sheet
// file; the copies of 1 and 10 are taken without one.
TEST_F(ConflictCopiesTest, EachCopyBecomesAVersionOfItsSheetAndThenGoes) {
  Put("04.txt", "gewonnen\r\n");
  Put("04.sync-conflict-20261216-164510-QZ5K3BC.txt", "verloren\r\n");
  Put("01 (conflicted copy 2026-12-16 164510).txt", "Nextcloud\n");  // kept as it came
  Put("10 (Anna's conflicted copy 2026-12-16).txt", "Dropbox\r\n");
  const ConflictCopiesTaken result = TakeConflictCopies(Dir(), "kladdo.ini", history_);
  ASSERT_EQ(result.taken.size(), 3u);
  EXPECT_TRUE(result.failures.empty());
  struct Expected {
    int sheet;
    std::string text;
  };
  for (const Expected& e : std::vector<Expected>{{4, "verloren\r\n"}, {1, "Nextcloud\n"}, {10, "Dropbox\r\n"}}) {
    const auto versions = history_.List(e.sheet);
    // Stops the test before versions[0] is read from an empty list.
    ASSERT_EQ(versions.size(), 1u) << e.sheet;
    EXPECT_EQ(Read(versions[0].path), e.text);
  }
  EXPECT_EQ(QDir(dir_.path()).entryList({"*conflict*"}, QDir::Files).size(), 0) << "all copies went";
  EXPECT_EQ(Read(Dir() + "/04.txt"), "gewonnen\r\n") << "the sheet file is not touched";
}

// Two outcomes side by side: the copies of 02, 03 and the settings go without leaving a version,
// while the link and the copy numbered 11 stay in the folder.
TEST_F(ConflictCopiesTest, CopiesWithNothingNewGoAndOddOnesStay) {
  Put("02.txt", "gleich\r\n");
  Put("02.sync-conflict-20261216-164510-QZ5K3BC.txt", "gleich\n");  // only line ends differ
  Put("03.sync-conflict-20261216-164510-QZ5K3BC.txt", " \r\n\r\n");  // blank
  Put("kladdo.sync-conflict-20261216-164510-QZ5K3BC.ini", "|°form1.top°|\r\n5\r\n");
  Put("fremd.txt", "geheim\r\n");
  // The link has the name of a copy of sheet 5 and a target that exists. If it were followed, the
  // text of fremd.txt would land in the history and the last check would find it.
  ASSERT_EQ(::symlink((Dir() + "/fremd.txt").c_str(), (Dir() + "/05.sync-conflict-20261216-164510-QZ5K3BC.txt").c_str()), 0);
  Put("11.sync-conflict-20261216-164510-QZ5K3BC.txt", "kein Blatt\r\n");
  const ConflictCopiesTaken result = TakeConflictCopies(Dir(), "kladdo.ini", history_);
  // The list of taken copies names only those that became versions, so it stays empty although
  // three copies are deleted.
  EXPECT_TRUE(result.taken.empty());
  EXPECT_FALSE(Exists("02.sync-conflict-20261216-164510-QZ5K3BC.txt"));
  EXPECT_FALSE(Exists("03.sync-conflict-20261216-164510-QZ5K3BC.txt"));
  EXPECT_FALSE(Exists("kladdo.sync-conflict-20261216-164510-QZ5K3BC.ini")) << "settings only: no notes in it";
  EXPECT_TRUE(Exists("05.sync-conflict-20261216-164510-QZ5K3BC.txt")) << "a link is never followed";
  EXPECT_TRUE(Exists("11.sync-conflict-20261216-164510-QZ5K3BC.txt")) << "no sheet of Kladdo's";
  EXPECT_TRUE(history_.ListAll().empty());
}

TEST_F(ConflictCopiesTest, ACopyThatCannotBeKeptStaysWhereItIs) {
  // A plain file occupies the name of the history folder, so no version can be written.
  Put("verlauf", "eine Datei, wo der Ordner hingehört\n");
  Put("06.sync-conflict-20261216-164510-QZ5K3BC.txt", "einziger Ort\r\n");
  const ConflictCopiesTaken result = TakeConflictCopies(Dir(), "kladdo.ini", history_);
  EXPECT_TRUE(result.taken.empty());
  // A failure is reported with the sheet number from the file name, here 06 gives 6, and with a
  // reason. The copy must survive, being the only place that holds this text.
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0].sheet, 6);
  EXPECT_FALSE(result.failures[0].reason.empty());
  EXPECT_EQ(Read(Dir() + "/06.sync-conflict-20261216-164510-QZ5K3BC.txt"), "einziger Ort\r\n");
}

// The conflict copies here are of a version file, not of a sheet file. Names starting with "d_"
// belong to sheet 4.
TEST_F(ConflictCopiesTest, AVersionKeptUnderTheSameNameOnTwoComputersKeepsBothTexts) {
  const std::string verlauf = Dir() + "/verlauf";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(verlauf)));
  Put("verlauf/d_2026-12-16_16-45-10.txt", "vom Laptop\r\n");
  Put("verlauf/d_2026-12-16_16-45-10_2.txt", "schon da\r\n");
  Put("verlauf/d_2026-12-16_16-45-10.sync-conflict-20261216-164512-QZ5K3BC.txt", "vom Desktop\r\n");
  Put("verlauf/d_2026-12-16_16-45-10 (conflicted copy 2026-12-16 164512).txt", "vom Laptop\r\n");  // the same text
  // No other call comes before this one: listing the versions is what takes in the copies. Of the
  // four files three versions remain, because the second copy has the same text as the version it
  // conflicts with.
  const auto versions = history_.List(4);
  ASSERT_EQ(versions.size(), 3u);
  std::vector<std::string> texts;
  for (const auto& v : versions) texts.push_back(Read(v.path));
  // Newest first, and within the same second the higher suffix first: _3, then _2, then the name
  // without one.
  EXPECT_EQ(texts, (std::vector<std::string>{"vom Desktop\r\n", "schon da\r\n", "vom Laptop\r\n"}));
  // The Desktop text gets the first free suffix: the plain name and _2 are in use, so it becomes
  // _3.
  EXPECT_EQ(versions[0].path, verlauf + "/d_2026-12-16_16-45-10_3.txt");
  EXPECT_EQ(QDir(QString::fromStdString(verlauf)).entryList({"*conflict*"}, QDir::Files).size(), 0);
}

}  // namespace
}  // namespace kladdo
