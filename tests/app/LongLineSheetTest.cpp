// SPDX-License-Identifier: GPL-3.0-or-later
// A sheet that is one line of 20 MB is shown whole, can be typed at its end
// and is written back byte for byte.
#include <QSignalSpy>
#include <QTest>

#include "AppFixture.h"
#include "platform/TextEditor.h"

namespace kladdo::testing {
namespace {

// Words of a note with umlauts, a euro sign, tabs and a Latin-1 byte that is
// not UTF-8, without a line break.
std::string TwentyMegabyteLine() {
  static const char* const kWords[] = {"Einkaufen", "\xc3\x84pfel", "K\xe4se", "25,90 \xe2\x82\xac",
                                       "Termin\t",  "J\xc3\xbcrgen", "Wochenende"};
  std::string line;
  line.reserve(20'000'100);
  for (std::size_t i = 0; line.size() < 20'000'000; ++i) {
    line += kWords[(i * 5 + i / 11) % 7];
    line += ' ';
  }
  line.resize(20'000'000);
  return line;
}

using LongLineSheetTest = AppFixture;

TEST_F(LongLineSheetTest, ALineOfTwentyMegabytesIsShownWholeAndWrittenBackByteForByte) {
  const std::string line = TwentyMegabyteLine();
  PutSheet(2, line + "\r\n");
  MainWindow& w = Start();
  ClickSheet(2);
  TextEditor& editor = *w.editor();
  ASSERT_EQ(editor.LineCount(), 1);
  EXPECT_TRUE(editor.Text() == line) << "the editor holds " << editor.Text().size() << " bytes";

  QSignalSpy painted(&editor, &TextEditor::painted);
  editor.viewport()->update();
  EXPECT_TRUE(QTest::qWaitFor([&] { return painted.count() > 0; }, 60000)) << "the line was not drawn";
  QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(editor.CaretByteInLine(), static_cast<int>(line.size()));
  Type("!");

  ClickSheet(1);
  const std::string written = SheetFile(2);
  EXPECT_EQ(written.size(), line.size() + 3);
  EXPECT_TRUE(written == line + "!\r\n") << "the sheet's file is not the line with the typed character";
}

}  // namespace
}  // namespace kladdo::testing
