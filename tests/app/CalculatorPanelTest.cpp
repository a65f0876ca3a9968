// SPDX-License-Identifier: GPL-3.0-or-later
// The adding calculator on the real window: "+" and "-" walk down a column.
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "AppFixture.h"
#include "app/CalculatorPanel.h"
#include "calculator/SampleAmounts.h"
#include "platform/TextEditor.h"

namespace kladdo::testing {
namespace {

// Drives the adding calculator by real clicks and compares its fields as exact text, blanks
// included. The helpers go through window_, so a test calls Start before it uses them. What
// carries over between clicks is the caret and the sum field: a click reads the amount from the
// caret's column on, adds or subtracts it and moves the caret one line down. The order of the
// steps therefore decides the expected figures, and a test that wants a line again sets the caret
// back.
class CalculatorPanelTest : public AppFixture {
 protected:
  CalculatorPanel& Panel() { return *window_->calculatorPanel(); }
  std::string Value() { return Panel().value()->text().toStdString(); }
  std::string Sum() { return Panel().sum()->text().toStdString(); }
  void Plus(int times = 1) {
    for (int i = 0; i < times; ++i) QTest::mouseClick(Panel().plus(), Qt::LeftButton);
  }
};

TEST_F(CalculatorPanelTest, TheTitleFitsItsBoxInTheFontActuallyUsed) {
  Start();
  Trigger("openCalculator");
  ASSERT_TRUE(Panel().isVisible());
  auto* title = window_->findChild<QLabel*>(QStringLiteral("calculatorTitle"));
  ASSERT_NE(title, nullptr);
  // The box is fixed, so the font has to fit it and not the other way round.
  EXPECT_EQ(title->geometry(), QRect(72, 0, 119, 40));
  EXPECT_EQ(title->text(), QStringLiteral("Addition"));
  // The label's own metrics: those of the font the system gave it.
  const QFontMetrics used = title->fontMetrics();
  EXPECT_LE(used.horizontalAdvance(title->text()), title->contentsRect().width()) << QFontInfo(title->font()).family().toStdString();
  EXPECT_LE(used.height(), title->contentsRect().height());
  // Checked besides the advance width, because the ink of a last letter can reach past its
  // advance.
  EXPECT_LE(used.boundingRect(title->text()).right(), title->contentsRect().right());
  EXPECT_GE(title->font().pixelSize(), 30) << "not smaller than needed";
  EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(CalculatorPanelTest, TheWorkedExampleOnTheSampleSheet) {
  MainWindow& w = Start();
  Trigger("sampleAmounts");
  EXPECT_TRUE(Panel().isVisible());
  const auto shown = TakeMessages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], std::string(kSampleAmountsMessage));
  // Splitting and joining brings the sample's line ends into the form that is written to disk.
  EXPECT_EQ(SheetFile(1), JoinLines(SplitLines(kSampleAmountsText)));

  w.editor()->SetCaret(3, 27);  // in front of "356,06"
  Plus(13);
  EXPECT_EQ(Sum(), "2 858,48  ");
  Plus(1);  // the line "Zwischensumme" adds nothing
  EXPECT_EQ(Sum(), "2 858,48  ");
  Plus(20);
  EXPECT_EQ(Sum(), "5 029,48  ");
  // 3 + 13 + 1 + 20 = 37: the subtotal line moves the caret down like any other, though it adds
  // nothing.
  EXPECT_EQ(w.editor()->CaretLine(), 37);
}

TEST_F(CalculatorPanelTest, ValueFieldOnTheLinesOfTheExample) {
  MainWindow& w = Start();
  Trigger("sampleAmounts");
  w.editor()->SetCaret(15, 27);
  Plus();
  EXPECT_EQ(Value(), " 111,4  ");
  Plus();  // "Zwischensumme 2 858,48" is shorter than column 27
  // A line with no amount at the column blanks the field, so the 111,4 of the line before does not
  // linger.
  EXPECT_EQ(Value(), "   ");
  EXPECT_EQ(w.editor()->CaretColumn(), 27);
  Plus();
  EXPECT_EQ(Value(), " 305,29  ") << "the column survives the short line";
}

TEST_F(CalculatorPanelTest, MinusResetOkAndInsertingTheSum) {
  MainWindow& w = Start();
  Type("356,06\n-12,50\n");
  Trigger("openCalculator");
  EXPECT_TRUE(Panel().isVisible());
  w.editor()->SetCaret(1, 1);
  QTest::mouseClick(Panel().minus(), Qt::LeftButton);
  EXPECT_EQ(Value(), "- 356,06  ");
  EXPECT_EQ(Sum(), "- 356,06  ");
  QTest::mouseClick(Panel().minus(), Qt::LeftButton);  // two minus signs cancel
  EXPECT_EQ(Value(), " 12,5  ");  // no ",00" in the amount text
  // Subtracting -12,50 adds it: -356,06 + 12,50 = -343,56.
  EXPECT_EQ(Sum(), "- 343,56  ");
  Click("resetSum");
  EXPECT_EQ(Value(), "0");
  EXPECT_EQ(Sum(), "0");
  w.editor()->SetCaret(1, 1);
  Plus();
  EXPECT_EQ(Sum(), " 356,06  ");

  // Insert the sum over a selection, as one undo step.
  w.editor()->SetCaret(3, 1);
  Type("alt");
  w.editor()->setSelection(2, 0, 2, 3);
  Click("insertSum");
  EXPECT_EQ(w.editor()->Line(2), " 356,06  ");
  QTest::keyClick(w.editor(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.editor()->Line(2), "alt");

  Click("closeCalculator");
  EXPECT_FALSE(Panel().isVisible());
}

TEST_F(CalculatorPanelTest, TheLastLinesAppendOneLine) {
  MainWindow& w = Start();
  // Two lines with no line end after the 7, so the first step down already lands on the last line.
  Type("5\n7");
  Trigger("openCalculator");
  w.editor()->SetCaret(1, 1);
  Plus();  // onto the last line: one line is appended first
  EXPECT_EQ(w.editor()->LineCount(), 3);
  EXPECT_EQ(w.editor()->CaretLine(), 2);
  Plus();
  EXPECT_EQ(w.editor()->LineCount(), 4);
  EXPECT_EQ(Sum(), " 12,00  ");
}

TEST_F(CalculatorPanelTest, AnAmountAfterATabOrAnUmlautIsReadFromTheCaret) {
  MainWindow& w = Start();
  w.editor()->SetText("\t12,50 und 3\n\xc3\xa4\xc3\xa4 7,25");
  Trigger("openCalculator");
  w.editor()->SetCaret(1, 9);  // the tab spans columns 1 to 8
  Plus();
  // Reading goes on to the end of the line and skips what is no part of a number, so "12,50 und 3"
  // runs together as 12,503.
  EXPECT_EQ(Value(), " 12,503  ");
  // Columns count characters: the two umlauts and the blank fill 1 to 3, and the 7 is at 4, though
  // it is the sixth byte.
  w.editor()->SetCaret(2, 4);
  Plus();
  EXPECT_EQ(Value(), " 7,25  ");
}

TEST_F(CalculatorPanelTest, FieldsSurviveASheetSwitchWhileThePanelHides) {
  MainWindow& w = Start();
  Type("42");
  Trigger("openCalculator");
  w.editor()->SetCaret(1, 1);
  Plus();
  ClickSheet(2);
  EXPECT_FALSE(Panel().isVisible());
  Trigger("openCalculator");
  // Opening the panel again does not clear it: the 42 added before the switch is still there.
  EXPECT_EQ(Sum(), " 42,00  ");
  // Focus may arrive only with later events, so the test waits up to two seconds if the editor
  // does not have it yet.
  EXPECT_TRUE(w.editor()->hasFocus() || QTest::qWaitFor([&] { return w.editor()->hasFocus(); }, 2000));
}

TEST_F(CalculatorPanelTest, ASumTypedByHandThatCannotBeReadCountsAsZero) {
  MainWindow& w = Start();
  Type("10");
  Trigger("openCalculator");
  Panel().sum()->setText(QStringLiteral("1.234,56"));
  w.editor()->SetCaret(1, 1);
  Plus();
  // The point makes the typed sum unreadable, so the result is 0 + 10 and not 1 244,56.
  EXPECT_EQ(Sum(), " 10,00  ");
  // 1e400 is beyond the range of a double, so reading it could give infinity. The test fixes no
  // figure here, only that neither "inf" nor "nan" reaches the field.
  Panel().sum()->setText(QString::fromLatin1("1e400 \xff ---"));
  w.editor()->SetCaret(1, 1);
  Plus();
  EXPECT_EQ(Sum().find("inf"), std::string::npos);
  EXPECT_EQ(Sum().find("nan"), std::string::npos);
}

}  // namespace
}  // namespace kladdo::testing
