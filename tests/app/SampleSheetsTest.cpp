// SPDX-License-Identifier: GPL-3.0-or-later
// Free sheets, the overwrite backup, the reminder report and the birthday sample.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include "AppFixture.h"
#include "app/CalculatorPanel.h"
#include "platform/TextEditor.h"
#include "reminders/Reminders.h"
#include "reminders/SampleBirthdays.h"

namespace kladdo::testing {
namespace {

// The report test expects this as the first of two messages, before the reminder report; the
// comparison covers the whole text, so a change of wording in the program must be made here too.
const char* const kEmptySheetMessage = "Das leere mit \"→\" gekennzeichnetes Datenblatt wird beschrieben.";
// Compared whole with an entry of dialogs_->questions, so the words before the bar have to match
// as well as the question itself.
const char* const kOverwriteQuestion = "Achtung!|Datei wird überschieben! Trotzdem ausführen?";

// Sheets are put on disk before Start(), and answers are queued before the command that asks for
// them, because the question comes up inside Trigger(). Messages and questions are then read back
// from the scripted dialogs.
class SampleSheetsTest : public AppFixture {
 protected:
  // A file stands where the history folder would go: no version can be kept.
  void BlockHistoryFolder() {
    // Opening a file for writing does not make its folders, so the data folder has to be there
    // first.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(DataDir())));
    QFile blocker(QString::fromStdString(DataDir() + "/verlauf"));
    // Opening for writing is enough to create the empty file; the destructor closes it. If verlauf
    // already were a folder, the open would fail and be reported here.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  // A fixed clock makes the reminder reports repeatable: seen from this day, 05.01. is always ten
  // days ago and 16.01. is tomorrow.
  SampleSheetsTest() {
    // Monday, 15 January 2024.
    env_.now = [] { return QDateTime(QDate(2024, 1, 15), QTime(12, 0)); };
  }
  void FillAll() {
    // Two lines per sheet matter: a sheet with a single line is replaced without a question, so
    // the tests that expect one need the second line.
    for (int n = 1; n <= 10; ++n) PutSheet(n, "Blatt " + std::to_string(n) + "\r\nmehr\r\n");
  }
};

TEST_F(SampleSheetsTest, TheLowestEmptySheetTakesTheSample) {
  PutSheet(1, "a\r\n");
  PutSheet(2, "b\r\n");
  // Sheet 3 is left without a file, with full sheets before and after it, so that neither the
  // first sheet nor the shown one can be chosen by chance.
  for (int n = 4; n <= 10; ++n) PutSheet(n, "x\r\n");
  MainWindow& w = Start();
  ClickSheet(5);
  Type("neu ");
  Trigger("sampleBirthdays");
  EXPECT_EQ(w.currentSheet(), 3);
  EXPECT_EQ(w.sheetButton(3)->text(), QStringLiteral("c→"));
  EXPECT_EQ(SheetFile(5), "neu x\r\n") << "the sheet shown before is saved";
  // Splitting and joining again brings the sample to the line ends a saved sheet has, whatever
  // line ends the sample text itself uses.
  EXPECT_EQ(SheetFile(3), JoinLines(SplitLines(SampleBirthdaySheet())));
  const auto shown = TakeMessages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], kEmptySheetMessage);
  EXPECT_EQ(shown[1], BuildReminderReport(SampleBirthdaySheet(), 15, 1, 2024));
  EXPECT_TRUE(dialogs_->questions.empty());
  // 99.txt holds the backup of replaced text. An empty sheet took the sample, so there was nothing
  // to back up.
  EXPECT_FALSE(FileExists(DataDir() + "/99.txt"));
}

TEST_F(SampleSheetsTest, ABlankSheetCountsAsFree) {
  FillAll();
  // Overwrites one of the full sheets with two lines of spaces and a tab: the file exists and has
  // bytes, yet counts as free.
  PutSheet(6, "  \r\n\t\r\n");
  MainWindow& w = Start();
  Trigger("sampleAmounts");
  EXPECT_EQ(w.currentSheet(), 6);
  EXPECT_TRUE(dialogs_->questions.empty());
}

TEST_F(SampleSheetsTest, AllSheetsFullAsksAndNoChangesNothing) {
  FillAll();
  MainWindow& w = Start();
  dialogs_->questionAnswers.push_back(false);
  Trigger("sampleBirthdays");
  EXPECT_EQ(dialogs_->questions, std::vector<std::string>{kOverwriteQuestion});
  // The editor's text has bare line feeds and no line end after the last line, while the file has
  // CR LF after every line; hence the two forms of the same sheet in this test.
  EXPECT_EQ(w.editor()->Text(), "Blatt 1\nmehr");
  EXPECT_FALSE(FileExists(DataDir() + "/99.txt"));
  EXPECT_TRUE(TakeMessages().empty()) << "no report after a refusal";
  EXPECT_EQ(SheetFile(1), "Blatt 1\r\nmehr\r\n");
}

TEST_F(SampleSheetsTest, YesKeepsABackupAndTwoOverwritesKeepTheSecond) {
  FillAll();
  MainWindow& w = Start();
  // One answer for each command. The first sample fills sheet 1 with several lines, so the second
  // command has to ask again.
  dialogs_->questionAnswers = {true, true};
  Trigger("sampleBirthdays");
  EXPECT_EQ(BackupFile(), "Blatt 1\r\nmehr\r\n");
  EXPECT_EQ(w.currentSheet(), 1);
  EXPECT_EQ(SheetFile(1), JoinLines(SplitLines(SampleBirthdaySheet())));
  Trigger("sampleAmounts");
  // There is one backup, not a series: it now holds the birthday sample that the second command
  // replaced, and "Blatt 1" is no longer in it.
  EXPECT_EQ(BackupFile(), JoinLines(SplitLines(SampleBirthdaySheet())));
  EXPECT_EQ(dialogs_->questions.size(), 2u);
}

TEST_F(SampleSheetsTest, ASingleLineIsReplacedWithoutAQuestion) {
  FillAll();
  // The question is left out for one line, but the backup is still made.
  PutSheet(1, "nur eine Zeile\r\n");
  Start();
  Trigger("sampleBirthdays");
  EXPECT_TRUE(dialogs_->questions.empty());
  EXPECT_EQ(BackupFile(), "nur eine Zeile\r\n");
}

TEST_F(SampleSheetsTest, TextTypedSinceTheLastSaveIsNotTakenForAFreeSheet) {
  // With sheets 2 to 10 taken, the choice hangs on sheet 1 alone. Judged by its file it would be
  // free and no question would come; the one question shows that the editor's text was used.
  for (int n = 2; n <= 10; ++n) PutSheet(n, "voll\r\n");
  MainWindow& w = Start();  // sheet a is empty on disk ...
  Type("getippt\nnoch nicht gespeichert");  // ... but not in the editor
  dialogs_->questionAnswers.push_back(true);
  Trigger("sampleAmounts");
  EXPECT_EQ(dialogs_->questions.size(), 1u);
  EXPECT_EQ(BackupFile(), "getippt\r\nnoch nicht gespeichert\r\n");
  EXPECT_EQ(w.currentSheet(), 1);
}

TEST_F(SampleSheetsTest, RestoringBeforeAnyBackupSaysSo) {
  PutSheet(1, "bleibt\r\n");
  MainWindow& w = Start();
  Trigger("showBackup");
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Noch keine Datei gesichert."});
  EXPECT_EQ(w.editor()->Text(), "bleibt");
}

TEST_F(SampleSheetsTest, RestoringBringsTheReplacedTextBackAndKeepsTheSample) {
  FillAll();
  MainWindow& w = Start();
  dialogs_->questionAnswers.push_back(true);
  Trigger("sampleBirthdays");
  TakeMessages();
  Trigger("showBackup");
  EXPECT_EQ(w.editor()->Text(), "Blatt 1\nmehr");
  // The command swaps sheet and backup, so running it again would have the sample to bring back.
  EXPECT_EQ(BackupFile(), JoinLines(SplitLines(SampleBirthdaySheet()))) << "exchanged, nothing lost";
  ClickSheet(2);
  EXPECT_EQ(SheetFile(1), "Blatt 1\r\nmehr\r\n");
}

TEST_F(SampleSheetsTest, AFailedBackupStopsTheSample) {
  FillAll();
  MainWindow& w = Start();
  // A folder under the backup's name makes writing that file fail, whatever rights the test runs
  // with.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(DataDir() + "/99.txt")));
  dialogs_->questionAnswers.push_back(true);
  Trigger("sampleBirthdays");
  const auto messages = TakeMessages();
  // A single message also means that no reminder report followed the failure.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Konnte Datei nicht sichern.\n\n", 0), 0u) << "the program's own words first";
  EXPECT_NE(messages[0].find("99.txt"), std::string::npos) << "which file, and why";
  EXPECT_NE(messages[0].find("Das Beispiel wurde deshalb nicht eingefügt"), std::string::npos);
  EXPECT_EQ(w.editor()->Text(), "Blatt 1\nmehr");
}

TEST_F(SampleSheetsTest, AVersionThatCannotBeKeptStopsTheCommandAsAFailedBackupDoes) {
  // The history folder cannot be made: a file stands where it would go.
  FillAll();
  MainWindow& w = Start();
  BlockHistoryFolder();
  // One row per command: the answers it will ask for, and the words that say what was not done.
  // Bringing back the backup asks nothing, so its list is empty.
  const struct Row {
    const char* command;
    std::vector<bool> answers;
    const char* notDone;
  } rows[] = {
      {"sampleBirthdays", {true}, "Das Beispiel wurde deshalb nicht eingefügt"},
      {"showBackup", {}, "Die gesicherte Datei wurde deshalb nicht zurückgeholt"},
  };
  // Gives showBackup something to bring back, and gives both rows a known text that would show if
  // the backup were written over.
  ASSERT_TRUE(WriteFileAtomic(DataDir() + "/99.txt", "gesichert\r\n").ok());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    for (const bool a : row.answers) dialogs_->questionAnswers.push_back(a);
    Trigger(row.command);
    const auto messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Konnte Datei nicht sichern.\n\n", 0), 0u);
    EXPECT_NE(messages[0].find("verlauf"), std::string::npos) << "which folder, and why: " << messages[0];
    EXPECT_NE(messages[0].find(row.notDone), std::string::npos);
    // Also what lets the second row start from the same state as the first.
    EXPECT_EQ(w.editor()->Text(), "Blatt 1\nmehr");
    EXPECT_EQ(BackupFile(), "gesichert\r\n") << "the backup is not written over either";
  }
}

TEST_F(SampleSheetsTest, OpeningAFileWhoseVersionCannotBeKeptSaysWhy) {
  FillAll();
  MainWindow& w = Start();
  BlockHistoryFolder();
  ASSERT_TRUE(WriteFileAtomic(Dir() + "/brief.txt", "Lieber Hans\r\n").ok());
  dialogs_->openAnswers.push_back(Dir() + "/brief.txt");
  Trigger("openFile");
  const auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 2u);  // the warning before the dialog, then the failure
  EXPECT_NE(messages[1].find("wurde deshalb nicht geladen.\n\n"), std::string::npos) << messages[1];
  EXPECT_NE(messages[1].find("verlauf"), std::string::npos) << "and why: " << messages[1];
  EXPECT_EQ(w.editor()->Text(), "Blatt 1\nmehr");
}

TEST_F(SampleSheetsTest, ReportOfTheSheetInTheEditor) {
  Start();
  // Typed out of date order, so the order of the report has to come from sorting. Counted from 15
  // January the lines lie at 0, +1, +5, -1, -10 and +11 days; the last one is expected to be
  // missing.
  Type("Geburtstag 15.01.1995\n16.01. Termin\nTreffen am 20.1.\n14.01.80\n05.01.2000\n26.01.   ");
  Trigger("showReminders");
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_EQ(dialogs_->messages[0].style, Dialogs::Style::Report);
  const std::string& r = dialogs_->messages[0].text;
  const auto at = [&](const char* s) { return r.find(s); };
  // Position 0: the report opens with the entry furthest back, 15 - 5 = 10 days ago.
  EXPECT_EQ(at("Vor 10 Tagen            "), 0u);
  EXPECT_LT(at("|05.01.2000"), at("|14.01.80"));
  EXPECT_LT(at("|14.01.80"), at("|Geburtstag 15.01.1995"));
  EXPECT_LT(at("|Geburtstag"), at("|16.01. Termin"));
  EXPECT_LT(at("|16.01. Termin"), at("|Treffen am 20.1."));
  EXPECT_EQ(at("26.01."), std::string::npos);
}

TEST_F(SampleSheetsTest, NoDatesShowTheHelpText) {
  Start();
  Type("Einkaufen\nMilch");
  Trigger("showReminders");
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_EQ(dialogs_->messages[0].text, kNoRemindersHelp);
}

}  // namespace
}  // namespace kladdo::testing
