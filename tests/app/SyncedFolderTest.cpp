// SPDX-License-Identifier: GPL-3.0-or-later
// A data folder that a sync tool shares with another computer: its conflict
// copies, its changes while Kladdo runs, and the other computer's window place.
#include <QDir>
#include <QTest>

#include "AppFixture.h"
#include "platform/TextEditor.h"
#include "settings/SettingsFile.h"
#include "sheets/Computer.h"

namespace kladdo::testing {
namespace {

class SyncedFolderTest : public AppFixture {
 protected:
  SyncedFolderTest() { QDir().mkpath(QString::fromStdString(DataDir())); }
  std::vector<std::string> VersionTexts(const char* letter) {
    std::vector<std::string> texts;
    const QDir verlauf(QString::fromStdString(DataDir() + "/verlauf"));
    for (const QString& name : verlauf.entryList({QString::fromLatin1(letter) + "_*.txt"}, QDir::Files))
      texts.push_back(ReadFile(DataDir() + "/verlauf/" + name.toStdString()));
    return texts;
  }
  // The messages shown so far, waiting a little for those of the window's
  // checks that run once it is up.
  std::vector<std::string> MessagesAfter(std::size_t atLeast) {
    std::vector<std::string> all;
    // Waiting ends early once enough came; the caller checks how many.
    (void)QTest::qWaitFor(
        [&] {
          for (auto& m : TakeMessages()) all.push_back(std::move(m));
          return all.size() >= atLeast;
        },
        5000);
    return all;
  }
};

TEST_F(SyncedFolderTest, AConflictCopyBecomesAVersionAndTheUserIsToldOnce) {
  struct Row {
    const char* name;
    bool whileRunning;
  };
  for (const Row& row : {Row{"found at the start", false}, Row{"arriving while Kladdo runs", true}}) {
    SCOPED_TRACE(row.name);
    QDir(QString::fromStdString(DataDir() + "/verlauf")).removeRecursively();
    PutSheet(4, "vom Desktop\r\n");
    const std::string copy = DataDir() + "/04.sync-conflict-20261216-164510-QZ5K3BC.txt";
    if (!row.whileRunning) WriteFile(copy, "vom Laptop\r\n");
    Start();
    if (row.whileRunning) {
      QTest::qWait(300);  // the window's own checks are done
      EXPECT_TRUE(TakeMessages().empty());
      WriteFile(copy, "vom Laptop\r\n");
    }
    const std::vector<std::string> messages = MessagesAfter(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Datenblatt \"d\""), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("anderen Computer"), std::string::npos);
    EXPECT_NE(messages[0].find("Frühere Fassungen"), std::string::npos);
    EXPECT_NE(messages[0].find("Fassung vom 14.12.2024 09:05"), std::string::npos) << "the version's own date";
    EXPECT_EQ(VersionTexts("d"), std::vector<std::string>{"vom Laptop\r\n"});
    EXPECT_FALSE(FileExists(copy)) << "the sync tool then removes it everywhere";
    EXPECT_EQ(SheetFile(4), "vom Desktop\r\n");
    QTest::qWait(500);
    EXPECT_TRUE(TakeMessages().empty()) << "told once";
    ASSERT_TRUE(Close());
    window_.reset();
  }
}

TEST_F(SyncedFolderTest, TakingAnotherProgramsTextKeepsKladdosFirst) {
  PutSheet(1, "vor dem Sync\r\n");
  MainWindow& w = Start();
  PutSheet(1, "nach dem Sync\r\n");  // the other computer's text, Kladdo's unchanged
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.editor()->Text() == "nach dem Sync"; }, 5000));
  EXPECT_EQ(VersionTexts("a"), std::vector<std::string>{"vor dem Sync\r\n"});
}

TEST_F(SyncedFolderTest, TheWindowComesBackWhereThisComputerLeftItAndWhollyOnTheScreen) {
  // The other computer's large screen closed its window far to the right.
  SettingsFile shared([this] { return SettingsPath(); });
  shared.WriteIntSetting(kKeyTop, 1100);
  shared.WriteIntSetting(kKeyLeft, 2100);
  shared.WriteIntSetting(kKeyHeight, 587);
  shared.WriteIntSetting(kKeyWidth, 876);
  shared.WriteSetting("form1.rechner", "desktop-abcdef");
  MainWindow& first = Start();
  const QRect screen(0, 0, 1920, 1040);
  EXPECT_TRUE(screen.contains(first.frameGeometry())) << "wholly on this screen";
  first.move(30, 40);
  first.resize(700, 500);
  ASSERT_TRUE(Close());
  window_.reset();
  // The other computer closes its window again, elsewhere.
  shared.WriteIntSetting(kKeyLeft, 1500);
  shared.WriteIntSetting(kKeyTop, 900);
  shared.WriteSetting("form1.rechner", "desktop-abcdef");
  MainWindow& second = Start();
  EXPECT_EQ(second.pos(), QPoint(30, 40)) << "this computer's own place";
  EXPECT_EQ(second.size(), QSize(700, 500));
}

}  // namespace
}  // namespace kladdo::testing
