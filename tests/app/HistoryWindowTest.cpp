// SPDX-License-Identifier: GPL-3.0-or-later
// The history and other programs' changes, through the real window: what a
// switch keeps, "Frühere Fassungen …", and sheet files replaced meanwhile.
#include <QDir>
#include <QTest>

#include <sys/stat.h>
#include <utime.h>

#include "AppFixture.h"
#include <QPushButton>

#include "platform/TextEditor.h"

namespace kladdo::testing {
namespace {

// Drives the window through switches, restores, file opens and restarts, then compares the sheet
// files with the versions kept in the "verlauf" folder. A text about to be replaced must turn up
// there first, whether it came from the disk, the editor or another program. The helpers read that
// folder afresh on each call, sorted by name, so an index is good only until the next version is
// added. Version() needs an index that exists, which is why the tests check the count before it.
// OtherProgramWrites() changes a sheet file behind the window's back, and its ASSERT leaves only
// the helper, not the test.
class HistoryWindowTest : public AppFixture {
 protected:
  QStringList VersionNames() {
    return QDir(QString::fromStdString(DataDir() + "/verlauf")).entryList(QDir::Files, QDir::Name);
  }
  std::string Version(int i) { return ReadFile(DataDir() + "/verlauf/" + VersionNames()[i].toStdString()); }
  // Another program replaces a sheet file, as a sync tool does.
  void OtherProgramWrites(int sheet, const std::string& bytes) {
    ASSERT_TRUE(WriteFileAtomic(SheetPath(sheet), bytes).ok());
  }
};

TEST_F(HistoryWindowTest, ASwitchKeepsTheReplacedTextAndLeavesUnchangedFilesAlone) {
  PutSheet(1, "vorher\r\n");
  PutSheet(3, "unberührt\r\n");
  // A time long past, set before the start: any write to the sheet would move it to the present.
  struct utimbuf old {1000000000, 1000000000};
  ::utime(SheetPath(3).c_str(), &old);
  Start();
  Type("neu ");
  ClickSheet(2);
  EXPECT_EQ(SheetFile(1), "neu vorher\r\n");
  // One version only: sheet c did not change and leaves none.
  ASSERT_EQ(VersionNames(), QStringList{"a_2024-12-14_09-05-07.txt"});
  EXPECT_EQ(Version(0), "vorher\r\n");
  struct stat st {};
  ::stat(SheetPath(3).c_str(), &st);
  EXPECT_EQ(st.st_mtime, 1000000000) << "a sheet that did not change is not written";
}

TEST_F(HistoryWindowTest, EarlierVersionsAreListedAndOneComesBackAsOneUndoableStep) {
  PutSheet(1, "erste Fassung\r\n");
  Start();
  Type("zweite ");
  ClickSheet(1);  // saves: "erste Fassung" becomes a version
  Type("dritte ");
  // Picks the first row of the list, and must be queued before the command opens it.
  dialogs_->versionAnswers.push_back(0);
  Trigger("earlierVersions");
  ASSERT_EQ(dialogs_->versionLists.size(), 1u);
  const auto& rows = dialogs_->versionLists[0];
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].firstLine, "erste Fassung");
  EXPECT_EQ(rows[0].when, "14.12.2024  09:05:07");
  // "erste Fassung" has 13 characters, and the CRLF in the file makes it 15.
  EXPECT_EQ(rows[0].size, "15 Bytes");
  EXPECT_EQ(dialogs_->versionPreviews, std::vector<std::string>{"erste Fassung"});
  EXPECT_EQ(window_->editor()->Text(), "erste Fassung");
  // The text it replaced was never saved: it is a version now.
  ASSERT_EQ(VersionNames().size(), 2);
  EXPECT_EQ(Version(1), "dritte zweite erste Fassung\r\n");
  // One undo must bring back the whole text. A restore made of a delete and an insert as separate
  // steps would stop halfway.
  window_->editor()->SendScintilla(QsciScintillaBase::SCI_UNDO);
  EXPECT_EQ(window_->editor()->Text(), "dritte zweite erste Fassung");
}

TEST_F(HistoryWindowTest, WithoutVersionsTheUserIsTold) {
  Start();
  Trigger("earlierVersions");
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Für Datenblatt \"a\" gibt es noch keine früheren Fassungen."});
  EXPECT_TRUE(dialogs_->versionLists.empty());
}

TEST_F(HistoryWindowTest, ACancelledListChangesNothing) {
  PutSheet(1, "eins\r\n");
  Start();
  Type("x");
  ClickSheet(1);
  dialogs_->versionAnswers.push_back(std::nullopt);
  Trigger("earlierVersions");
  EXPECT_EQ(window_->editor()->Text(), "xeins");
  // The one version comes from the save above. A cancelled list must not add the current text as a
  // second.
  EXPECT_EQ(VersionNames().size(), 1);
}

TEST_F(HistoryWindowTest, TheShownSheetReplacedByAnotherProgramIsShownWithTheCaretOnItsLine) {
  PutSheet(1, "eins\r\nzwei\r\ndrei\r\n");
  Start();
  // Lines count from 0, so the caret stands in "drei", which the other program leaves in place.
  window_->editor()->SetCaret(2, 1);
  OtherProgramWrites(1, "eins\r\nZWEI\r\ndrei\r\nvier\r\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window_->editor()->Text() == "eins\nZWEI\ndrei\nvier"; }, 5000));
  EXPECT_EQ(window_->editor()->CaretLine(), 2);
  // The switch saves, and must not take the newly loaded text for a change of its own.
  ClickSheet(2);
  EXPECT_EQ(SheetFile(1), "eins\r\nZWEI\r\ndrei\r\nvier\r\n") << "never the old text over it";
}

TEST_F(HistoryWindowTest, ASheetNotShownThatAnotherProgramReplacedSurvivesASwitchAndIsShown) {
  PutSheet(4, "alt\r\n");
  Start();
  OtherProgramWrites(4, "von drüben\r\n");
  // Follows at once, with no wait for the file watcher: the switch itself must not write the old
  // "alt" back.
  ClickSheet(2);
  EXPECT_EQ(SheetFile(4), "von drüben\r\n");
  ClickSheet(4);
  EXPECT_EQ(window_->editor()->Text(), "von drüben");
  EXPECT_EQ(window_->sheetButton(4)->toolTip().split(QLatin1Char('\n')).first(), QStringLiteral("von drüben"));
}

TEST_F(HistoryWindowTest, WhenBothChangedKladdosTextIsSavedTheOtherKeptAndTheUserToldOnce) {
  PutSheet(1, "alt\r\n");
  Start();
  Type("in Kladdo ");
  OtherProgramWrites(1, "von drüben\r\n");
  QTest::qWait(500);  // the watcher must not take it: Kladdo's text changed too
  EXPECT_EQ(window_->editor()->Text(), "in Kladdo alt");
  ClickSheet(2);
  EXPECT_EQ(SheetFile(1), "in Kladdo alt\r\n");
  const auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Datenblatt \"a\" wurde von einem anderen Programm geändert"), std::string::npos);
  EXPECT_NE(messages[0].find("verlauf/a_2024-12-14_09-05-07.txt"), std::string::npos);
  ASSERT_EQ(VersionNames().size(), 1);
  // Kladdo's text wins the sheet file, so the other program's text survives only as this version.
  EXPECT_EQ(Version(0), "von drüben\r\n");
  ClickSheet(1);
  EXPECT_TRUE(TakeMessages().empty()) << "told once";
}

// The backup holds one text and the second start replaces it: "meine Notizen" after the first,
// "eins" after the second. Only the history still has both.
TEST_F(HistoryWindowTest, TwoStartsWithAFileKeepTheOriginalSheetAInTheHistory) {
  PutSheet(1, "meine Notizen\r\n");
  WriteFile(Dir() + "/eins.txt", "eins\r\n");
  WriteFile(Dir() + "/zwei.txt", "zwei\r\n");
  Start({Dir() + "/eins.txt"});
  ASSERT_TRUE(Close());
  window_.reset();
  Start({Dir() + "/zwei.txt"});
  ASSERT_TRUE(Close());
  EXPECT_EQ(SheetFile(1), "zwei\r\n");
  EXPECT_EQ(BackupFile(), "eins\r\n") << "the backup keeps its meaning: the last replaced text";
  std::vector<std::string> versions;
  for (int i = 0; i < VersionNames().size(); ++i) versions.push_back(Version(i));
  // Searched for anywhere in the list, since the order of the versions is not what matters here.
  EXPECT_NE(std::find(versions.begin(), versions.end(), "meine Notizen\r\n"), versions.end());
  EXPECT_NE(std::find(versions.begin(), versions.end(), "eins\r\n"), versions.end());
}

TEST_F(HistoryWindowTest, OpeningAFileKeepsTheTextItReplaces) {
  PutSheet(1, "Notiz\r\n");
  WriteFile(Dir() + "/andere.txt", "andere\r\n");
  Start();
  Type("getippt ");
  dialogs_->openAnswers.push_back(Dir() + "/andere.txt");
  Trigger("openFile");
  EXPECT_EQ(window_->editor()->Text(), "andere");
  ASSERT_EQ(VersionNames().size(), 1);
  // The version is the editor's text with the unsaved typing, not the "Notiz" still on the disk.
  EXPECT_EQ(Version(0), "getippt Notiz\r\n");
}

}  // namespace
}  // namespace kladdo::testing
