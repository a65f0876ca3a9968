// SPDX-License-Identifier: GPL-3.0-or-later
// Typing survives a crash: the recovery file, offered back at the next start.
#include <QDir>
#include <QTest>

#include "AppFixture.h"
#include "platform/TextEditor.h"

namespace kladdo::testing {
namespace {

class RecoveryTest : public AppFixture {
 protected:
  RecoveryTest() { env_.recoveryDelayMs = 30; }
  QStringList RecoveryFileNames() {
    return QDir(QString::fromStdString(DataDir())).entryList({"wiederherstellung-*"}, QDir::Files);
  }
  // The window goes without closing, as in a crash.
  void Crash() { window_.reset(); }
};

TEST_F(RecoveryTest, TypingGoesIntoARecoveryFileThatASaveRemoves) {
  Start();
  Type("ungespeichert");
  ASSERT_TRUE(QTest::qWaitFor([&] { return RecoveryFileNames().size() == 1; }, 5000));
  const std::string file = DataDir() + "/" + RecoveryFileNames()[0].toStdString();
  EXPECT_EQ(ReadFile(file), "ungespeichert\r\n");
  EXPECT_EQ(RecoveryFileNames()[0].left(21), QStringLiteral("wiederherstellung-01-"));
  ClickSheet(2);
  EXPECT_TRUE(RecoveryFileNames().isEmpty());
  EXPECT_EQ(SheetFile(1), "ungespeichert\r\n");
}

TEST_F(RecoveryTest, AFailedSaveKeepsTheTextAsARecoveryFile) {
  env_.recoveryDelayMs = 60000;  // no pause in typing long enough
  Start();
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(SheetPath(1))));  // sheet a cannot be written
  Type("wichtig");
  ClickSheet(2);
  ASSERT_EQ(RecoveryFileNames().size(), 1);
  EXPECT_EQ(RecoveryFileNames()[0].left(21), QStringLiteral("wiederherstellung-01-"));
  EXPECT_EQ(ReadFile(DataDir() + "/" + RecoveryFileNames()[0].toStdString()), "wichtig\r\n");
}

TEST_F(RecoveryTest, TheNextStartOffersTheTextBack) {
  PutSheet(1, "gespeichert\r\n");
  Start();
  Type("neu ");
  ASSERT_TRUE(QTest::qWaitFor([&] { return RecoveryFileNames().size() == 1; }, 5000));
  Crash();
  EXPECT_EQ(SheetFile(1), "gespeichert\r\n");

  dialogs_->questionAnswers.push_back(false);  // "Nein": keep it for later
  MainWindow& second = Start();
  ASSERT_EQ(dialogs_->questions.size(), 1u);
  EXPECT_EQ(dialogs_->questions[0].rfind("Wiederherstellung|", 0), 0u);
  EXPECT_NE(dialogs_->questions[0].find("Datenblatt \"a\""), std::string::npos);
  EXPECT_EQ(second.editor()->Text(), "gespeichert");
  ASSERT_TRUE(Close());
  EXPECT_EQ(RecoveryFileNames().size(), 1) << "nothing is deleted without the user's word";

  window_.reset();
  dialogs_->questionAnswers.push_back(true);
  MainWindow& third = Start();
  EXPECT_EQ(third.editor()->Text(), "neu gespeichert");
  EXPECT_EQ(SheetFile(1), "neu gespeichert\r\n");
  EXPECT_EQ(BackupFile(), "gespeichert\r\n") << "the older text is kept";
  EXPECT_TRUE(RecoveryFileNames().isEmpty());
}

TEST_F(RecoveryTest, ARecoveredSheetThatIsNotShownGoesIntoItsBuffer) {
  Start();
  ClickSheet(4);
  Type("auf d");
  ASSERT_TRUE(QTest::qWaitFor([&] { return RecoveryFileNames().size() == 1; }, 5000));
  Crash();
  dialogs_->questionAnswers.push_back(true);
  MainWindow& w = Start();
  EXPECT_EQ(w.currentSheet(), 1);
  EXPECT_EQ(SheetFile(4), "auf d\r\n");
  EXPECT_EQ(w.sheets().buffer(4), Lines{"auf d"});
}

TEST_F(RecoveryTest, ShutdownSavesLikeClosing) {
  MainWindow& w = Start();
  Type("beim Abmelden");
  w.SaveForShutdown();
  EXPECT_EQ(SheetFile(1), "beim Abmelden\r\n");
  EXPECT_NE(ReadFile(SettingsPath()).find("form1.top"), std::string::npos);
  EXPECT_TRUE(RecoveryFileNames().isEmpty());
}

}  // namespace
}  // namespace kladdo::testing
