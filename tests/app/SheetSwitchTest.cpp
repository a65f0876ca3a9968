// SPDX-License-Identifier: GPL-3.0-or-later
// Switching sheets with the buttons, the hints, and saving when things go wrong.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include "AppFixture.h"
#include "app/CalculatorPanel.h"
#include "platform/TextEditor.h"
#include "sheets/LineFile.h"

namespace kladdo::testing {
namespace {

using SheetSwitchTest = AppFixture;

// Index 0 of the result belongs to button 1, so a whole row of captions can be compared in one
// expectation.
std::vector<std::string> Captions(MainWindow& w) {
  std::vector<std::string> c;
  for (int n = 1; n <= 10; ++n) c.push_back(w.sheetButton(n)->text().toStdString());
  return c;
}

// Sheet 1 is current after Start, so the typed text belongs to sheet a. The click on button 3
// saves first and then shows c. Sheets 2 to 10 are stored with bare LF because a needless rewrite
// would turn that into CR LF and be noticed.
TEST_F(SheetSwitchTest, SwitchFromAToCSavesAllTenAndShowsC) {
  for (int n = 2; n <= 10; ++n) PutSheet(n, "Blatt " + SheetStore::Letter(n) + "\n");  // LF: a rewrite shows
  MainWindow& w = Start();
  Type("Notiz eins\nNotiz zwei");
  ClickSheet(3);
  // The editor text has no line end after "Notiz zwei", yet the file ends its last line with CR LF
  // too.
  EXPECT_EQ(SheetFile(1), "Notiz eins\r\nNotiz zwei\r\n");
  // The sheets Kladdo did not change keep their bytes, LF and all.
  for (int n = 2; n <= 10; ++n) EXPECT_EQ(SheetFile(n), "Blatt " + SheetStore::Letter(n) + "\n") << n;
  EXPECT_EQ(w.currentSheet(), 3);
  EXPECT_EQ(w.editor()->Text(), "Blatt c");
  // The letters go from i straight to k, so sheet 10 is "k". The arrow stands on the current
  // sheet's caption and has left "a".
  EXPECT_EQ(Captions(w), (std::vector<std::string>{"a", "b", "c→", "d", "e", "f", "g", "h", "i", "k"}));
  EXPECT_EQ(Hint(1), QStringLiteral("Notiz eins"));
  EXPECT_EQ(Hint(3), QStringLiteral("Blatt c"));
  EXPECT_FALSE(w.calculatorPanel()->isVisible());
}

// A first line of megabytes: its button's hint shows its beginning, cut
// between characters, not the whole line.
TEST_F(SheetSwitchTest, TheHintOfAHugeFirstLineIsItsBeginning) {
  // The appended piece is 16 bytes in UTF-8, because Ü and ä take two bytes each, so the loop ends
  // after 125,000 rounds at exactly 2,000,000 bytes. The two-byte letters give a cut by bytes the
  // chance to land inside a character.
  std::string line;
  while (line.size() < 2'000'000) line += "Überschrift ä ";
  PutSheet(2, line + "\r\nzweite Zeile\r\n");
  Start();
  ClickSheet(3);
  const QString hint = Hint(2);
  ASSERT_FALSE(hint.isEmpty());
  // The limit counts UTF-8 bytes and includes the closing ellipsis, which takes 3 of them. That
  // leaves at most 297 bytes for the text itself, and the last expectation asks for at least 250.
  EXPECT_LE(hint.toUtf8().size(), 300);
  EXPECT_TRUE(hint.endsWith(QChar(0x2026))) << hint.toStdString();
  // The ellipsis is one QChar, so dropping one unit leaves just the part taken from the line. Half
  // a character at its end would decode to a replacement character and no longer match the line's
  // beginning.
  const QString shown = hint.left(hint.size() - 1);
  EXPECT_TRUE(QString::fromStdString(line).startsWith(shown)) << "a clean beginning, no broken character";
  EXPECT_GE(shown.toUtf8().size(), 250);
}

TEST_F(SheetSwitchTest, SwitchingHidesTheCalculatorPanel) {
  MainWindow& w = Start();
  // The panel is hidden after the start, so it has to be shown first, or the expectation below
  // would hold without the switch doing anything.
  w.calculatorPanel()->show();
  ClickSheet(2);
  EXPECT_FALSE(w.calculatorPanel()->isVisible());
}

TEST_F(SheetSwitchTest, ClickingTheCurrentSheetsButtonKeepsItsText) {
  PutSheet(1, "erste\r\nzweite\r\n");
  MainWindow& w = Start();
  Type("neu ");
  const std::string before = w.editor()->Text();
  // The click goes through the same saving as a switch, but the sheet shown stays the same. The
  // typed "neu " therefore reaches the file, in front of the old first line, while the editor text
  // stays as it was.
  ClickSheet(1);
  EXPECT_EQ(w.editor()->Text(), before);
  EXPECT_EQ(SheetFile(1), "neu erste\r\nzweite\r\n");
  EXPECT_EQ(w.sheetButton(1)->text(), QStringLiteral("a→"));
}

TEST_F(SheetSwitchTest, HintsTakeTrimmedFirstLinesAndBlankSheetsAreEmptied) {
  PutSheet(2, "  \tEinkauf  \r\nMilch\r\n");  // blanks around the first line
  PutSheet(3, "   \r\n\t\r\n");                // blank only
  PutSheet(4, "\r\nzweite Zeile\r\n");         // blank first line
  MainWindow& w = Start();
  // No button has been clicked yet: these hints come from loading the sheets. Sheet 4 has text,
  // but its first line is blank, so it keeps the default hint and is not emptied like sheet 3.
  EXPECT_EQ(Hint(2), QStringLiteral("Einkauf"));
  EXPECT_TRUE(w.sheets().isEmpty(3)) << "blank sheets are emptied at start";
  EXPECT_EQ(Hint(3), QStringLiteral("Zeige Formular c"));
  EXPECT_EQ(Hint(4), QStringLiteral("Zeige Formular d"));

  // A blank sheet is written with its blank lines, then emptied; the next
  // save writes zero bytes.
  ClickSheet(5);
  Type("   \n  ");
  ClickSheet(6);
  EXPECT_EQ(SheetFile(5), "   \r\n  \r\n");
  EXPECT_TRUE(w.sheets().isEmpty(5));
  // Sheet 6 is already current, and its own button is enough to save all sheets again. Only this
  // second save brings the file of sheet 5 in line with its buffer, which was emptied after the
  // first one.
  ClickSheet(6);
  EXPECT_EQ(SheetFile(5), "");

  // A hint is only replaced by a non-blank first line, never reset.
  ClickSheet(7);
  Type("Urlaub");
  ClickSheet(8);
  EXPECT_EQ(Hint(7), QStringLiteral("Urlaub"));
  ClickSheet(7);
  // The sheet is now empty and has no first line to offer, so the hint set by the switch before
  // must survive the next one.
  w.editor()->SetText("");
  ClickSheet(8);
  EXPECT_EQ(Hint(7), QStringLiteral("Urlaub"));
}

// The emptying of blank sheets covers the current one as well, so the editor must show the emptied
// text after the click although no other sheet was chosen.
TEST_F(SheetSwitchTest, BlankCurrentSheetIsEmptiedByItsOwnButton) {
  MainWindow& w = Start();
  Type("  \n ");
  ClickSheet(1);
  EXPECT_EQ(w.editor()->Text(), "");
}

TEST_F(SheetSwitchTest, DeletedFolderIsCreatedAgainAtTheNextSwitch) {
  PutSheet(2, "b\r\n");
  MainWindow& w = Start();
  Type("a");
  // The folder goes after loading, so the "b" of sheet 2 now exists only in the program. Sheets
  // that did not change must be written as well when their files are gone, or that text would be
  // lost with the folder.
  ASSERT_TRUE(QDir(QString::fromStdString(DataDir())).removeRecursively());
  ClickSheet(2);
  EXPECT_EQ(SheetFile(1), "a\r\n");
  EXPECT_EQ(SheetFile(2), "b\r\n");
  EXPECT_EQ(SheetFile(10), "");
  EXPECT_EQ(w.editor()->Text(), "b");
}

TEST_F(SheetSwitchTest, BytesThatAreNotUtf8ComeBackUnchanged) {
  // The literal is split after \xdf because a hex escape takes in every hex digit that follows,
  // and the "e" of the next word is one. Adjacent literals are joined again after the escapes are
  // read.
  const std::string latin1 = "Gr\xfc\xdf" "e aus K\xf6ln\r\n\xe4\xf6\xfc\r\n";
  // The length is given because a plain C string would end at the NUL. The 5 bytes are a, NUL, b,
  // CR and LF.
  const std::string withNul = std::string("a\0b\r\n", 5);
  PutSheet(1, latin1);
  PutSheet(2, withNul);
  MainWindow& w = Start();
  ClickSheet(2);
  EXPECT_EQ(w.editor()->Text(), std::string("a\0b", 3));
  // Both sheets have now been in the editor and been taken out of it again, so the bytes must
  // survive the editor as well as reading and writing.
  ClickSheet(1);
  EXPECT_TRUE(Close());
  EXPECT_EQ(SheetFile(1), latin1);
  EXPECT_EQ(SheetFile(2), withNul);
}

TEST_F(SheetSwitchTest, PortableFolderInTheWayMeansTheUserDataFolder) {
  // A plain file takes the name of the portable data folder, so no folder can be made there and
  // the sheets go to the user's data folder. The file itself must keep its content.
  WriteFile(Dir() + "/bin/datenblatt", "a file in the way");
  const std::string userDir = Dir() + "/userdata/kladdo/datenblatt";
  WriteFile(userDir + "/02.txt", "aus dem Benutzerordner\r\n");
  MainWindow& w = Start();
  EXPECT_EQ(w.sheets().folder().folder(), userDir);
  Type("Text");
  EXPECT_TRUE(Close());
  EXPECT_EQ(ReadFile(userDir + "/01.txt"), "Text\r\n");
  EXPECT_EQ(ReadFile(userDir + "/02.txt"), "aus dem Benutzerordner\r\n");
  EXPECT_EQ(ReadFile(Dir() + "/bin/datenblatt"), "a file in the way");
  ASSERT_EQ(dialogs_->messages.size(), 1u) << "the user learns where the sheets are";
  EXPECT_NE(dialogs_->messages[0].text.find(userDir), std::string::npos);
}

TEST_F(SheetSwitchTest, AFailedSaveIsToldOnceAndClosingAsks) {
  MainWindow& w = Start();
  // A folder where sheet 4's file belongs: it cannot be written.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(SheetPath(4))));
  // The obstacle was made after Start, so loading met no trouble and the first failure comes with
  // the save at the next click.
  Type("wichtig");
  ClickSheet(2);
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_EQ(dialogs_->messages[0].style, Dialogs::Style::Error);
  EXPECT_NE(dialogs_->messages[0].text.find("Datenblatt d"), std::string::npos);
  EXPECT_NE(dialogs_->messages[0].text.find("04.txt"), std::string::npos);
  EXPECT_EQ(SheetFile(1), "wichtig\r\n") << "the other sheets are still written";
  // The folder is still in the way and the save fails again, but the count of messages stays at 1.
  ClickSheet(3);
  EXPECT_EQ(dialogs_->messages.size(), 1u) << "told once";

  dialogs_->questionAnswers.push_back(false);  // "No": keep the window
  EXPECT_FALSE(Close());
  ASSERT_EQ(dialogs_->questions.size(), 1u);
  // The recorded question has its title and text joined by "|". The 9 characters compared are the
  // title with that bar.
  EXPECT_EQ(dialogs_->questions[0].substr(0, 9), "Achtung!|");
  EXPECT_FALSE(dialogs_->questionDefaults[0]) << "Enter must not throw text away";
  EXPECT_TRUE(w.isVisible());

  dialogs_->questionAnswers.push_back(true);  // "Yes": close anyway
  EXPECT_TRUE(Close());
  EXPECT_EQ(dialogs_->questions.size(), 2u);
}

TEST_F(SheetSwitchTest, ClosingAsksNothingOnceSavingWorksAgain) {
  Start();
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(SheetPath(4))));
  ClickSheet(2);
  EXPECT_EQ(dialogs_->messages.size(), 1u);
  // QDir::rmdir removes only an empty folder, so this also shows that nothing was put inside it.
  // Closing then saves once more, succeeds, and the earlier failure no longer leads to a question.
  ASSERT_TRUE(QDir().rmdir(QString::fromStdString(SheetPath(4))));
  EXPECT_TRUE(Close());
  EXPECT_TRUE(dialogs_->questions.empty());
  EXPECT_EQ(SheetFile(4), "");
}

TEST_F(SheetSwitchTest, AnInterruptedWriteLeavesTheOldFileWhole) {
  PutSheet(2, "alter Text\r\n");
  MainWindow& w = Start();
  const std::string target = SheetPath(2);
  // The hook fails writes to sheet 2's path alone. It holds a reference to the local path and
  // outlives the test unless it is reset, so the reset comes before the first ASSERT, which could
  // leave the function early.
  SetWriteFaultForTesting([&](const std::string& path) { return path == target; });
  ClickSheet(2);
  Type("neuer Text ");
  ClickSheet(3);
  SetWriteFaultForTesting(nullptr);
  EXPECT_EQ(SheetFile(2), "alter Text\r\n");
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_EQ(w.sheets().buffer(2), Lines{"neuer Text alter Text"}) << "the text stays in the program";
  // The buffer kept the changed text after the failed write, so the next save, here through the
  // switch back to sheet 2, writes it without any new typing.
  ClickSheet(2);
  EXPECT_EQ(SheetFile(2), "neuer Text alter Text\r\n");
  QDir data(QString::fromStdString(DataDir()));
  EXPECT_EQ(data.entryList(QDir::Files).size(), 10) << "no temporary files left behind";
}

// Closing when a sheet cannot be saved: the question says where its text
// is kept, and the copy is there.
TEST_F(SheetSwitchTest, TheQuitQuestionSaysWhereAnUnsavedTextIsKept) {
  Start();
  const std::string target = SheetPath(1);
  SetWriteFaultForTesting([&](const std::string& path) { return path == target; });
  Type("nicht speicherbar");
  dialogs_->questionAnswers.push_back(true);
  // The write fault is still active here so that the save on closing fails. It matches only the
  // sheet's own path, which leaves the copy elsewhere writable.
  EXPECT_TRUE(Close());
  SetWriteFaultForTesting(nullptr);
  ASSERT_EQ(dialogs_->questions.size(), 1u);
  const std::string& question = dialogs_->questions[0];
  EXPECT_EQ(question.find("geht dann verloren"), std::string::npos) << question;
  const std::string marker = "ist gesichert in\n";
  const auto at = question.find(marker);
  ASSERT_NE(at, std::string::npos) << question;
  // The path runs from the end of the marker to the next line break. With the 17-byte marker found
  // at 40 and the break at 90, it starts at 57 and is 33 bytes long.
  const std::string kept = question.substr(at + marker.size(), question.find('\n', at + marker.size()) - at - marker.size());
  EXPECT_EQ(ReadFile(kept), "nicht speicherbar\r\n") << kept;
  EXPECT_NE(question.find("beim nächsten Start angeboten"), std::string::npos);
}

}  // namespace
}  // namespace kladdo::testing
