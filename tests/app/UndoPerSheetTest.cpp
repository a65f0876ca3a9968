// SPDX-License-Identifier: GPL-3.0-or-later
// Each sheet keeps its own undo history while Kladdo runs: a switch away and
// back loses nothing of it, and a text replaced as a whole is one step.
#include <QTest>

#include <functional>

#include "AppFixture.h"
#include "platform/KeptDocuments.h"
#include "platform/TextEditor.h"

namespace kladdo::testing {
namespace {

class UndoPerSheetTest : public AppFixture {
 protected:
  TextEditor& Editor() { return *window_->editor(); }
  void Undo() { QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier); }
  void Redo() { QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
  void Key(Qt::Key key) { QTest::keyClick(&Editor(), key); }
  bool WaitForText(const std::string& text) {
    return QTest::qWaitFor([&] { return Editor().Text() == text; }, 5000);
  }
};

// What a row does to sheet a before the switch to b and back; afterwards
// Ctrl+Z must step back through `steps` (newest first) to the text at start.
class UndoRowsTest;
struct Row {
  const char* name;
  std::function<void(UndoRowsTest&)> edit;
  std::vector<std::string> steps;  // the text after each Ctrl+Z
};

class UndoRowsTest : public UndoPerSheetTest, public ::testing::WithParamInterface<Row> {
 public:
  void Edit() { GetParam().edit(*this); }
  using UndoPerSheetTest::Key;
  using UndoPerSheetTest::Type;
  using UndoPerSheetTest::Trigger;
  using UndoPerSheetTest::PutSheet;
  using UndoPerSheetTest::WaitForText;
  using UndoPerSheetTest::dialogs_;
  using UndoPerSheetTest::Dir;
  void ClickSheetForRow(int sheet) { ClickSheet(sheet); }
};

TEST_P(UndoRowsTest, SwitchingAwayAndBackKeepsTheSheetsSteps) {
  PutSheet(1, "eins\r\n");
  PutSheet(2, "zwei\r\n");
  Start();
  Edit();
  const std::string edited = Editor().Text();
  ClickSheet(2);
  Type("B");
  ClickSheet(1);
  ASSERT_EQ(Editor().Text(), edited);
  for (const std::string& step : GetParam().steps) {
    Undo();
    EXPECT_EQ(Editor().Text(), step);
  }
  Undo();  // nothing older: the text stays
  EXPECT_EQ(Editor().Text(), GetParam().steps.back());
  // Redo goes all the way forward again, and the sheet file follows the
  // screen at the next switch.
  for (std::size_t i = 0; i < GetParam().steps.size(); ++i) Redo();
  EXPECT_EQ(Editor().Text(), edited);
  Undo();
  const std::string shown = Editor().Text();
  ClickSheet(2);
  EXPECT_EQ(SheetFile(1), shown + "\r\n");
  // Sheet b's own step is still there, and only its own.
  EXPECT_EQ(Editor().Text(), "Bzwei");
  Undo();
  EXPECT_EQ(Editor().Text(), "zwei");
  Undo();
  EXPECT_EQ(Editor().Text(), "zwei");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoRowsTest,
    ::testing::Values(
        Row{"TypedText", [](UndoRowsTest& t) { t.Type("A"); }, {"eins"}},
        Row{"StepsOneByOne",
            [](UndoRowsTest& t) {
              t.Type("x");
              t.Key(Qt::Key_End);  // the caret moves: a new step begins
              t.Type("y");
              t.Key(Qt::Key_Home);
              t.Key(Qt::Key_Delete);
            },
            {"xeinsy", "xeins", "eins"}},
        Row{"ARestoredVersion",
            [](UndoRowsTest& t) {
              t.Type("neu ");
              t.ClickSheetForRow(1);  // "eins" becomes a version
              t.dialogs_->versionAnswers.push_back(0);
              t.Trigger("earlierVersions");
            },
            {"neu eins", "eins"}},
        Row{"AnOpenedFile",
            [](UndoRowsTest& t) {
              const std::string path = t.Dir() + "/brief.txt";
              WriteFile(path, "Brief\r\nzweite Zeile\r\n");
              t.dialogs_->openAnswers.push_back(path);
              t.Trigger("openFile");
            },
            {"eins"}},
        Row{"AnotherProgramsText",
            [](UndoRowsTest& t) {
              t.Type("A");
              t.ClickSheetForRow(1);
              t.PutSheet(1, "vom Laptop\r\n");
              ASSERT_TRUE(t.WaitForText("vom Laptop"));
            },
            {"Aeins", "eins"}}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A sheet that another program changes while it is not shown: the new text
// is one step, and the sheet's own steps stay behind it.
TEST_F(UndoPerSheetTest, AChangeByAnotherProgramWhileAwayIsOneStep) {
  PutSheet(1, "eins\r\n");
  Start();
  Type("A");
  ClickSheet(2);
  PutSheet(1, "vom Laptop\r\n");
  ClickSheet(1);
  EXPECT_EQ(Editor().Text(), "vom Laptop");
  Undo();
  EXPECT_EQ(Editor().Text(), "Aeins");
  Undo();
  EXPECT_EQ(Editor().Text(), "eins");
}

TEST_F(UndoPerSheetTest, EveryOneOfTheTenSheetsKeepsItsHistory) {
  Start();
  for (int n = 1; n <= 10; ++n) {
    ClickSheet(n);
    Type(SheetStore::Letter(n) + "1");
  }
  for (int n = 10; n >= 1; --n) {
    ClickSheet(n);
    const std::string letter = SheetStore::Letter(n);
    EXPECT_EQ(Editor().Text(), letter + "1") << letter;
    Undo();
    EXPECT_EQ(Editor().Text(), "") << letter;
    Redo();
    EXPECT_EQ(Editor().Text(), letter + "1") << letter;
  }
  EXPECT_EQ(Editor().keptDocuments().bound(), KeptDocuments::kDefaultBound);
}

// Beyond the bound the sheet left longest ago loses its history first; the
// texts themselves are never touched by it.
TEST_F(UndoPerSheetTest, ManySwitchesStayWithinTheBoundOldestHistoryFirst) {
  for (int n = 1; n <= 6; ++n) PutSheet(n, std::string(1000, static_cast<char>('a' + n - 1)) + "\r\n");
  Start();
  KeptDocuments& kept = Editor().keptDocuments();
  // Room for three sheets of 1,000 bytes with a short history each, not four.
  kept.SetBound(3900);
  for (int round = 0; round < 3; ++round)
    for (int n = 1; n <= 6; ++n) {
      ClickSheet(n);
      Type("x");
      EXPECT_LE(kept.KeptBytes(), kept.bound());
    }
  ClickSheet(1);  // sheets 4, 5, 6 were left last
  for (int n = 1; n <= 6; ++n) {
    ClickSheet(n);
    const std::string text = "xxx" + std::string(1000, static_cast<char>('a' + n - 1));
    ASSERT_EQ(Editor().Text(), text) << n << ": the text itself is whole";
    Undo();
    if (n >= 4)
      EXPECT_EQ(Editor().Text(), "xx" + text.substr(3)) << n << " kept its history";
    else
      EXPECT_EQ(Editor().Text(), text) << n << " lost its history";
  }
}

TEST_F(UndoPerSheetTest, ASheetLargerThanTheBoundAloneGoesBeforeTheOthers) {
  PutSheet(1, std::string(1000, 'a') + "\r\n");
  PutSheet(2, std::string(1000, 'b') + "\r\n");
  PutSheet(3, std::string(5000, 'c') + "\r\n");
  Start();
  KeptDocuments& kept = Editor().keptDocuments();
  kept.SetBound(3900);
  for (int n = 1; n <= 3; ++n) {
    ClickSheet(n);
    Type("x");
  }
  ClickSheet(1);
  EXPECT_TRUE(kept.Holds(2)) << "b was left before c, but c alone is beyond the bound";
  EXPECT_FALSE(kept.Holds(3));
  ClickSheet(2);
  Undo();
  EXPECT_EQ(Editor().Text(), std::string(1000, 'b'));
  ClickSheet(3);
  Undo();
  EXPECT_EQ(Editor().Text(), "x" + std::string(5000, 'c')) << "its history went, its text did not";
}

// A whole text replaced by a sample or the backup is one step, as an
// opened file is.
TEST_F(UndoPerSheetTest, TheBackupBroughtBackIsOneStep) {
  WriteFile(DataDir() + "/99.txt", "gesichert\r\n");
  PutSheet(1, "jetzt\r\n");
  Start();
  Trigger("showBackup");
  EXPECT_EQ(Editor().Text(), "gesichert");
  Undo();
  EXPECT_EQ(Editor().Text(), "jetzt");
}

}  // namespace
}  // namespace kladdo::testing
