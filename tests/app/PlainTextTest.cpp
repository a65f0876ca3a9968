// SPDX-License-Identifier: GPL-3.0-or-later
// Markup in a sheet or a file name is shown as the characters it is made of:
// no picture is loaded, no style applied, in any box or hint.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <functional>

#include "AppFixture.h"
#include "ModalBox.h"
#include "platform/QtDialogs.h"
#include "platform/TopMostBox.h"

namespace kladdo::testing {
namespace {

// Reads as markup to Qt; "/dev/zero" as a picture would allocate without end.
const std::string kHostile = "<h1>GROSS</h1><img src=\"/dev/zero\"><b>fett</b>";

class PlainTextTest : public AppFixture {};

// The table covers the boxes of QtDialogs and the two free functions that open a box above all
// windows, so both ways go through the same checks.
TEST_F(PlainTextTest, EveryKindOfBoxShowsMarkupAsText) {
  QtDialogs dialogs(nullptr);
  const struct Row {
    const char* name;
    std::function<void()> open;
  } rows[] = {
      {"message", [&] { dialogs.Message("Datei \"" + kHostile + ".txt\"", Dialogs::Style::Plain); }},
      {"error", [&] { dialogs.Message("Datei \"" + kHostile + ".txt\"", Dialogs::Style::Error); }},
      {"question", [&] { (void)dialogs.Question("Frage", "Datei \"" + kHostile + ".txt\"?", true); }},
      {"box above all", [&] { MessageAboveAll("Kladdo", "Datei \"" + kHostile + ".txt\""); }},
      {"question above all", [&] { (void)QuestionAboveAll("Kladdo", "Datei \"" + kHostile + ".txt\"?", true); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Set at the end of the callback: an ASSERT in there leaves just the callback, so this shows
    // that the checks ran to their end.
    bool looked = false;
    EXPECT_TRUE(WhileModal(row.open, [&](QDialog& box) {
      auto* message = qobject_cast<QMessageBox*>(&box);
      ASSERT_NE(message, nullptr);
      EXPECT_EQ(message->textFormat(), Qt::PlainText);
      // This is the object name Qt gives the text label inside a QMessageBox. The label draws the
      // text, so its format is checked as well as that of the box.
      auto* label = message->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
      EXPECT_TRUE(label->text().contains(QString::fromStdString(kHostile))) << label->text().toStdString();
      looked = true;
    }));
    EXPECT_TRUE(looked);
  }
}

TEST_F(PlainTextTest, ASheetsFirstLineIsItsButtonsHintAsText) {
  PutSheet(2, kHostile + "\r\nzweite Zeile\r\n");
  MainWindow& w = Start();
  QPushButton* b = w.sheetButton(2);
  // The stored hint is unescaped; escaping happens on the way to the tooltip, so code that reads
  // the hint gets the sheet's own text.
  ASSERT_EQ(Hint(2).toStdString(), kHostile) << "the hint itself stays the sheet's text";
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), b->mapToGlobal(QPoint(2, 2)));
  // Sent directly, so the test needs no mouse movement and no hover delay.
  QApplication::sendEvent(b, &help);
  ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
  const QString shown = QToolTip::text();
  EXPECT_FALSE(shown.contains(QStringLiteral("<img"))) << shown.toStdString();
  EXPECT_FALSE(shown.contains(QStringLiteral("<h1>"))) << shown.toStdString();
  // QToolTip shows text that looks like markup as rich text. With "<" as "&lt;" the user sees the
  // characters, and no picture is loaded.
  EXPECT_TRUE(shown.contains(QStringLiteral("&lt;img"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("&lt;h1&gt;GROSS&lt;/h1&gt;"))) << shown.toStdString();
  QToolTip::hideText();
}

}  // namespace
}  // namespace kladdo::testing
