// SPDX-License-Identifier: GPL-3.0-or-later
// Typing survives a crash: the edit journal, replayed and offered back at the
// next start; left-overs that hold nothing new are never offered.
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include "AppFixture.h"
#include "journal/JournalFormat.h"
#include "platform/JournalRecorder.h"
#include "platform/TextEditor.h"

namespace kladdo::testing {
namespace {

class RecoveryTest : public AppFixture {
 protected:
  QStringList RecoveryFileNames() {
    return QDir(QString::fromStdString(DataDir())).entryList({"wiederherstellung-*"}, QDir::Files);
  }
  QStringList JournalNames() {
    return QDir(QString::fromStdString(DataDir())).entryList({"wiederherstellung-*.journal"}, QDir::Files);
  }
  // Waits until the journal holds everything typed so far.
  bool WaitForJournal() {
    return QTest::qWaitFor([&] { return JournalNames().size() == 1 && !window_->journal().journal().pending(); },
                           5000);
  }
  QStringList VersionNames() {
    return QDir(QString::fromStdString(DataDir() + "/verlauf")).entryList(QDir::Files, QDir::Name);
  }
  // Sheet a of 200 KB, too large to be copied into the journal; the caret at its end.
  std::string StartOnALargeSheetAtItsEnd() {
    std::string big;
    for (int i = 0; big.size() < 200 * 1024; ++i) big += "Zeile " + std::to_string(i) + "\r\n";
    PutSheet(1, big);
    Start();
    window_->editor()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    return big;
  }
  static std::string Tail(const std::string& s) { return s.size() > 40 ? s.substr(s.size() - 40) : s; }
  // The window goes without closing, as in a crash.
  void Crash() { window_.reset(); }
  void Backspace(int times) {
    for (int i = 0; i < times; ++i) QTest::keyClick(window_->editor(), Qt::Key_Backspace);
  }
};

TEST_F(RecoveryTest, TypingGoesIntoAJournalThatASaveRemoves) {
  Start();
  Type("ungespeichert");
  ASSERT_TRUE(WaitForJournal());
  EXPECT_EQ(JournalNames()[0].left(21), QStringLiteral("wiederherstellung-01-"));
  ClickSheet(2);
  EXPECT_TRUE(RecoveryFileNames().isEmpty());
  EXPECT_EQ(SheetFile(1), "ungespeichert\r\n");
}

TEST_F(RecoveryTest, AFailedSaveKeepsTheTextAsARecoveryFile) {
  Start();
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(SheetPath(1))));  // sheet a cannot be written
  Type("wichtig");
  ClickSheet(2);
  const QStringList copies =
      QDir(QString::fromStdString(DataDir())).entryList({"wiederherstellung-01-*.txt"}, QDir::Files);
  ASSERT_EQ(copies.size(), 1);
  EXPECT_EQ(ReadFile(DataDir() + "/" + copies[0].toStdString()), "wichtig\r\n");
}

TEST_F(RecoveryTest, TheNextStartOffersTheTextBack) {
  PutSheet(1, "gespeichert\r\n");
  Start();
  Type("neu ");
  ASSERT_TRUE(WaitForJournal());
  Crash();
  EXPECT_EQ(SheetFile(1), "gespeichert\r\n");

  dialogs_->questionAnswers.push_back(false);  // "Nein": keep it for later
  MainWindow& second = Start();
  ASSERT_EQ(dialogs_->questions.size(), 1u);
  EXPECT_EQ(dialogs_->questions[0].rfind("Wiederherstellung|", 0), 0u);
  EXPECT_NE(dialogs_->questions[0].find("Datenblatt \"a\""), std::string::npos);
  EXPECT_TRUE(dialogs_->questionDefaults[0]) << "\"Ja\" is the default";
  EXPECT_EQ(second.editor()->Text(), "gespeichert");
  ASSERT_TRUE(Close());
  EXPECT_EQ(JournalNames().size(), 1) << "nothing is deleted without the user's word";

  window_.reset();
  dialogs_->questionAnswers.push_back(true);
  MainWindow& third = Start();
  EXPECT_EQ(third.editor()->Text(), "neu gespeichert");
  EXPECT_EQ(SheetFile(1), "neu gespeichert\r\n");
  EXPECT_EQ(BackupFile(), "gespeichert\r\n") << "the older text is kept";
  ASSERT_EQ(VersionNames().size(), 1);
  EXPECT_EQ(ReadFile(DataDir() + "/verlauf/" + VersionNames()[0].toStdString()), "gespeichert\r\n");
  EXPECT_TRUE(RecoveryFileNames().isEmpty());
}

// Undo in a sheet shown again is an edit like any other: the journal has
// what the screen shows.
TEST_F(RecoveryTest, AnUndoAfterComingBackToASheetIsJournalled) {
  PutSheet(1, "gespeichert\r\n");
  Start();
  Type("neu ");
  ClickSheet(2);
  ClickSheet(1);
  ASSERT_EQ(SheetFile(1), "neu gespeichert\r\n");
  QTest::keyClick(window_->editor(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(window_->editor()->Text(), "gespeichert");
  ASSERT_TRUE(WaitForJournal());
  Crash();
  dialogs_->questionAnswers.push_back(true);
  MainWindow& second = Start();
  ASSERT_EQ(dialogs_->questions.size(), 1u);
  EXPECT_EQ(second.editor()->Text(), "gespeichert");
  EXPECT_EQ(SheetFile(1), "gespeichert\r\n");
}

TEST_F(RecoveryTest, TextDeletedAfterItWasJournalledDoesNotComeBack) {
  PutSheet(1, "alt\r\n");
  Start();
  Type("neu");
  ASSERT_TRUE(WaitForJournal());
  Backspace(3);
  ASSERT_TRUE(WaitForJournal());
  Crash();
  Start();  // an unexpected question would fail the test
  EXPECT_TRUE(dialogs_->questions.empty());
  EXPECT_EQ(window_->editor()->Text(), "alt");
  EXPECT_TRUE(RecoveryFileNames().isEmpty()) << "a journal that changes nothing is removed";
}

TEST_F(RecoveryTest, ALargeSheetIsJournalledByReferenceAndReplayedOntoItsFile) {
  const std::string big = StartOnALargeSheetAtItsEnd();
  Type("Ende");
  ASSERT_TRUE(WaitForJournal());
  const QFileInfo journal(QString::fromStdString(DataDir() + "/" + JournalNames()[0].toStdString()));
  EXPECT_LT(journal.size(), 1000) << "the journal refers to the sheet file instead of copying it";
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(journal.filePath().toStdString(), bytes).ok());
  EXPECT_TRUE(journal::Parse(bytes).baseIsFileBytes) << "by what the store knows of the file, without hashing the text";
  Crash();
  dialogs_->questionAnswers.push_back(true);
  Start();
  // The editor has no empty line after the last one: typing goes on there.
  EXPECT_EQ(Tail(SheetFile(1)), Tail(big.substr(0, big.size() - 2) + "Ende\r\n"));
  EXPECT_EQ(SheetFile(1).size(), big.size() + 4);
}

TEST_F(RecoveryTest, AJournalThatNoLongerFitsItsSheetOffersTheTypedTextBelowTheSheet) {
  const std::string big = StartOnALargeSheetAtItsEnd();
  Type("getippt");
  ASSERT_TRUE(WaitForJournal());
  Crash();
  PutSheet(1, "anderswo geändert\r\n");  // a sync tool brought another text meanwhile
  dialogs_->questionAnswers.push_back(true);
  Start();
  ASSERT_EQ(dialogs_->questions.size(), 1u);
  EXPECT_NE(dialogs_->questions[0].find("angefügt"), std::string::npos);
  EXPECT_EQ(SheetFile(1), "anderswo geändert\r\ngetippt\r\n") << "never applied blind, nothing replaced";
}

// A big file named on the command line is in sheet a but in no sheet file
// yet: the journal refers to the file it came from instead of copying it.
// Replayed onto it when it is unchanged; when another program changed it
// meanwhile, the typed text is offered below sheet a as it stands.
TEST_F(RecoveryTest, AFileOpenedAtTheStartIsJournalledByReferenceToItself) {
  for (const bool changedMeanwhile : {false, true}) {
    SCOPED_TRACE(changedMeanwhile ? "the file changed meanwhile" : "the file as it was");
    QDir(QString::fromStdString(DataDir())).removeRecursively();
    std::string big;
    for (int i = 0; big.size() < 200 * 1024; ++i) big += "Notiz " + std::to_string(i) + "\n";
    QDir().mkpath(QString::fromStdString(Dir() + "/ordner"));
    WriteFile(Dir() + "/ordner/notizen.txt", big);
    // Named relative to where Kladdo starts: the journal must not depend on that.
    const QString startedIn = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(Dir()));
    Start({"ordner/notizen.txt"});
    QDir::setCurrent(startedIn);
    window_->editor()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    Type("Ende");
    ASSERT_TRUE(WaitForJournal());
    const std::string journalPath = DataDir() + "/" + JournalNames()[0].toStdString();
    EXPECT_LT(QFileInfo(QString::fromStdString(journalPath)).size(), 1000) << "no copy of the text";
    EXPECT_EQ(journal::Parse(ReadFile(journalPath)).baseFile, Dir() + "/ordner/notizen.txt");
    Crash();
    if (changedMeanwhile) WriteFile(Dir() + "/ordner/notizen.txt", "anders\n");
    dialogs_->questionAnswers.push_back(true);
    Start();
    ASSERT_FALSE(dialogs_->questions.empty());
    if (changedMeanwhile) {
      EXPECT_NE(dialogs_->questions.back().find("angefügt"), std::string::npos);
      EXPECT_EQ(SheetFile(1), "Ende\r\n") << "never applied blind";
    } else {
      std::string expected;
      for (const char c : big.substr(0, big.size() - 1)) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
      EXPECT_EQ(SheetFile(1), expected + "Ende\r\n");
    }
    ASSERT_TRUE(Close());
    window_.reset();
  }
}

// The sheet file changed after the journal began (here by a later run that
// saved other typing): whatever the journal's base, the sheet as it stands
// stays, the typed text goes below it, and the whole text of then becomes a
// version.
TEST_F(RecoveryTest, AJournalWhoseSheetChangedSinceNeverReplacesIt) {
  struct Row {
    const char* name;
    bool large;  // a base that refers to the file, or a copy of a small text
  };
  for (const Row row : {Row{"a large sheet", true}, Row{"a small sheet", false}}) {
    SCOPED_TRACE(row.name);
    QDir(QString::fromStdString(DataDir())).removeRecursively();
    std::string sheet;
    if (row.large) {
      sheet = StartOnALargeSheetAtItsEnd();
    } else {
      sheet = "Zeile 1\r\nZeile 2\r\n";
      PutSheet(1, sheet);
      Start();
      window_->editor()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    }
    Type("x");
    ASSERT_TRUE(WaitForJournal());
    Crash();
    dialogs_->questionAnswers.push_back(false);  // later
    Start();
    Type("vorn ");
    ASSERT_TRUE(Close());
    window_.reset();
    const std::string saved = SheetFile(1);
    dialogs_->questionAnswers.push_back(true);
    Start();
    EXPECT_NE(dialogs_->questions.back().find("angefügt"), std::string::npos);
    EXPECT_EQ(SheetFile(1), saved + "x\r\n") << "the sheet as it stands, the typed text below";
    // The whole text the journal held is a version.
    const std::string whole = sheet.substr(0, sheet.size() - 2) + "x\r\n";
    bool found = false;
    for (const QString& name : VersionNames()) found = found || ReadFile(DataDir() + "/verlauf/" + name.toStdString()) == whole;
    EXPECT_TRUE(found);
    ASSERT_TRUE(Close());
    window_.reset();
    dialogs_->questions.clear();
  }
}

// The same when another program (a sync tool) changed a small sheet: the
// journal holds a copy of the text, which must not win over the file.
TEST_F(RecoveryTest, ASmallSheetAnotherProgramChangedGetsTheTypedTextBelowIt) {
  PutSheet(1, "Einkauf\r\n");
  Start();
  window_->editor()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
  Type("\nMilch");
  ASSERT_TRUE(WaitForJournal());
  Crash();
  PutSheet(1, "Einkauf\r\nvom anderen Computer\r\n");
  dialogs_->questionAnswers.push_back(true);
  Start();
  ASSERT_EQ(dialogs_->questions.size(), 1u);
  EXPECT_EQ(SheetFile(1), "Einkauf\r\nvom anderen Computer\r\n\r\nMilch\r\n");
  EXPECT_TRUE(JournalNames().isEmpty());
}

// A sync tool brings the crash journals of another computer: they are that
// computer's to offer, and it still needs them.
TEST_F(RecoveryTest, AnotherComputersJournalIsNeitherOfferedNorTouched) {
  PutSheet(5, "hier\r\n");
  Start();
  ClickSheet(5);
  Type("drüben getippt ");
  ASSERT_TRUE(WaitForJournal());
  const std::string ours = DataDir() + "/" + JournalNames()[0].toStdString();
  const std::string bytes = ReadFile(ours);
  Crash();
  ASSERT_TRUE(QFile::remove(QString::fromStdString(ours)));
  const std::string theirs = DataDir() + "/wiederherstellung-05-20261216-164510123-4242@laptop-1a2b3c.journal";
  WriteFile(theirs, bytes);
  Start();
  EXPECT_TRUE(dialogs_->questions.empty());
  ClickSheet(1);
  ASSERT_TRUE(Close());
  EXPECT_EQ(ReadFile(theirs), bytes) << "neither replayed nor removed";
  EXPECT_EQ(SheetFile(5), "hier\r\n");
}

TEST_F(RecoveryTest, ARecoveredSheetThatIsNotShownGoesIntoItsBuffer) {
  Start();
  ClickSheet(4);
  Type("auf d");
  ASSERT_TRUE(WaitForJournal());
  Crash();
  dialogs_->questionAnswers.push_back(true);
  MainWindow& w = Start();
  EXPECT_EQ(w.currentSheet(), 1);
  EXPECT_EQ(SheetFile(4), "auf d\r\n");
  EXPECT_EQ(w.sheets().buffer(4), Lines{"auf d"});
}

TEST_F(RecoveryTest, LeftOversThatHoldNothingNewAreRemovedUnasked) {
  PutSheet(2, "wie gespeichert\r\n");
  WriteFile(DataDir() + "/wiederherstellung-01-20240101-000000000-1.journal", "");
  WriteFile(DataDir() + "/wiederherstellung-02-20240101-000000000-1.txt", "wie gespeichert\r\n");
  WriteFile(DataDir() + "/wiederherstellung-03-20240101-000000000-1.txt", "");
  WriteFile(DataDir() + "/wiederherstellung-04-20240101-000000000-1.journal", "kaputt");
  Start();
  EXPECT_TRUE(dialogs_->questions.empty());
  EXPECT_TRUE(RecoveryFileNames().isEmpty());
}

TEST_F(RecoveryTest, TemporaryFilesOfInterruptedWritesGoWhenTheirFileIsIntact) {
  PutSheet(1, "heil\r\n");
  WriteFile(DataDir() + "/.01.txt.neu-AbC123", "halb");
  WriteFile(DataDir() + "/.05.txt.neu-XyZ789", "einzige Kopie");
  WriteFile(DataDir() + "/verlauf/a_2024-01-01_00-00-00.txt", "alt\r\n");
  WriteFile(DataDir() + "/verlauf/.a_2024-01-01_00-00-00.txt.neu-Qwe456", "alt");
  Start();
  EXPECT_FALSE(FileExists(DataDir() + "/.01.txt.neu-AbC123"));
  window_->history().ListAll();  // the history is cleaned when it is next read
  EXPECT_FALSE(FileExists(DataDir() + "/verlauf/.a_2024-01-01_00-00-00.txt.neu-Qwe456"));
  EXPECT_TRUE(FileExists(DataDir() + "/.05.txt.neu-XyZ789")) << "without its final file it may be the only copy";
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
