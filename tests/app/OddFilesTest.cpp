// SPDX-License-Identifier: GPL-3.0-or-later
// Odd things in the data folder are read without harm.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "AppFixture.h"
#include "platform/TextEditor.h"

#if defined(__SANITIZE_ADDRESS__)
// Puts unusual things where sheets and settings are expected and checks that they are read, shown
// and left intact. Each test prepares the files first, since Start reads them, then switches
// sheets or closes to cause a save and compares the files on disk.
constexpr std::size_t kHugeSheet = 20u << 20;  // the sanitizers make 200 MB take minutes
#else
constexpr std::size_t kHugeSheet = 200u << 20;
#endif

namespace kladdo::testing {
namespace {

using OddFilesTest = AppFixture;

TEST_F(OddFilesTest, AHugeSheetIsLoadedShownAndSavedWhole) {
  std::string big;
  // The last line may go past the limit by up to 97 bytes; the extra 100 avoid another allocation
  // of the whole text.
  big.reserve(kHugeSheet + 100);
  // 90 + 6 + 2 = 98 bytes, so size divided by 98 gives the line count; the final line break adds
  // no empty line.
  const std::string line = std::string(90, 'x') + " Zeile\r\n";
  while (big.size() < kHugeSheet) big += line;
  PutSheet(2, big);
  MainWindow& w = Start();
  ClickSheet(2);
  EXPECT_EQ(w.editor()->LineCount(), static_cast<int>(big.size() / line.size()));
  ClickSheet(1);
  EXPECT_EQ(SheetFile(2).size(), big.size());
}

TEST_F(OddFilesTest, ASheetThatIsAFolderIsEmptyAndReported) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(SheetPath(5))));
  PutSheet(1, "a\r\n");
  MainWindow& w = Start();
  EXPECT_TRUE(w.sheets().isEmpty(5));
  ClickSheet(2);
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_NE(dialogs_->messages[0].text.find("05.txt"), std::string::npos);
  EXPECT_EQ(SheetFile(1), "a\r\n");
  EXPECT_TRUE(QFileInfo(QString::fromStdString(SheetPath(5))).isDir()) << "the folder is left alone";
}

TEST_F(OddFilesTest, ASheetThatIsALinkWritesItsTargetAndKeepsTheLink) {
  const std::string target = Dir() + "/woanders/notiz.txt";
  WriteFile(target, "verlinkt\r\n");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(DataDir())));
  ASSERT_TRUE(QFile::link(QString::fromStdString(target), QString::fromStdString(SheetPath(3))));
  MainWindow& w = Start();
  ClickSheet(3);
  EXPECT_EQ(w.editor()->Text(), "verlinkt");
  Type("neu ");
  ClickSheet(1);
  // A save that renamed a new file over the path would have replaced the link.
  EXPECT_TRUE(QFileInfo(QString::fromStdString(SheetPath(3))).isSymLink());
  EXPECT_EQ(ReadFile(target), "neu verlinkt\r\n");
}

TEST_F(OddFilesTest, LongSettingsFilesAreReadAndCarriedThrough) {
  std::string settings;
  for (int i = 0; i < 100000; ++i) settings += "fremde Zeile " + std::to_string(i) + "\r\n";
  settings += std::string(10u << 20, 'L') + "\r\n";
  // Split because the "f" of form1 would be read as part of the hex escape.
  settings += "|\xc2\xb0" "form1.left\xc2\xb0|\r\n77\r\n";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(DataDir())));
  WriteFile(SettingsPath(), settings);
  MainWindow& w = Start();
  EXPECT_EQ(w.x(), 77);
  ASSERT_TRUE(Close());
  const std::string after = ReadFile(SettingsPath());
  // The last 6 bytes are the line break after the key and "77" with its own; the value may be
  // rewritten, what precedes it may not.
  EXPECT_EQ(after.substr(0, settings.size() - 6), settings.substr(0, settings.size() - 6));
  EXPECT_NE(after.find("form1.synedit1.width"), std::string::npos);
}

}  // namespace
}  // namespace kladdo::testing
