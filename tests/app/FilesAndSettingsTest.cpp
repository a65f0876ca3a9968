// SPDX-License-Identifier: GPL-3.0-or-later
// Remembered values, open, save-as and the file named on the command line.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "AppFixture.h"
#include "sheets/Computer.h"
#include "platform/EditorMarkers.h"
#include "platform/TextEditor.h"
#include "settings/SettingsFile.h"

namespace kladdo::testing {
namespace {

using FilesAndSettingsTest = AppFixture;

// Wraps a name as the settings file stores it: "|°", the name, "°|" and a CRLF, with the degree
// sign as its two UTF-8 bytes. The value goes on the next line, so Key("form1.top") + "60\r\n" is
// one whole entry.
std::string Key(const std::string& k) { return "|\xc2\xb0" + k + "\xc2\xb0|\r\n"; }

// Compares the whole file byte for byte, so a reordered, added or missing key fails here, not only
// a wrong value.
TEST_F(FilesAndSettingsTest, AFirstRunLeavesTheKeysInTheOrderOfTheWritesAndNamesTheComputer) {
  MainWindow& w = Start();
  w.move(40, 60);
  w.resize(700, 500);
  ASSERT_TRUE(Close());
  // Font size and position are read back from the window, while 500 and 700 are fixed by the
  // resize above. The editor's width is 700 too because it fills the window, and the save-as path
  // is still empty, so its key is followed by a bare CRLF.
  const std::string expected = Key("form1.synedit1.font.size") + std::to_string(w.editor()->FontSize()) + "\r\n" +
                               Key("form1.top") + std::to_string(w.y()) + "\r\n" + Key("form1.left") +
                               std::to_string(w.x()) + "\r\n" + Key("form1.height") + "500\r\n" +
                               Key("form1.width") + "700\r\n" + Key("form1.synedit1.width") + "700\r\n" +
                               Key("datei_save_as") + "\r\n" + Key("form1.rechner") + ThisComputer() + "\r\n";
  EXPECT_EQ(ReadFile(SettingsPath()), expected);
}

TEST_F(FilesAndSettingsTest, GeometryAndFontComeBackAfterARestart) {
  MainWindow& first = Start();
  first.move(120, 90);
  first.resize(640, 480);
  first.editor()->SetFontSize(17);
  // Copied now because `first` must not be touched once window_.reset() has destroyed the window.
  const QPoint pos = first.pos();
  ASSERT_TRUE(Close());
  window_.reset();
  MainWindow& second = Start();
  EXPECT_EQ(second.pos(), pos);
  EXPECT_EQ(second.size(), QSize(640, 480));
  EXPECT_EQ(second.editor()->width(), 640);
  EXPECT_EQ(second.editor()->FontSize(), 17);
}

// A negative top counts as no value, while zero is a real font size. The values are judged one by
// one: dropping the top of -8 must not drop the left of 33 beside it.
TEST_F(FilesAndSettingsTest, ANegativeTopIsIgnoredAndFontSizeZeroIsApplied) {
  // The settings are written here before any window has started, so the data folder has to be made
  // by hand.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(DataDir())));
  SettingsFile settings([this] { return SettingsPath(); });
  settings.WriteIntSetting("form1.top", -8);
  settings.WriteIntSetting("form1.left", 33);
  settings.WriteIntSetting("form1.synedit1.font.size", 0);
  MainWindow probe(env_);  // where a window is centred without stored values
  const int centredTop = probe.y();
  MainWindow& w = Start();
  EXPECT_EQ(w.y(), centredTop);
  EXPECT_EQ(w.x(), 33);
  EXPECT_EQ(w.editor()->FontSize(), 0);
}

TEST_F(FilesAndSettingsTest, RestoredSizesAreCutToTheScreenAndTheEditorFillsTheWindow) {
  // The free area of the screen is 1920 x 1040; the window's frame must fit in it too.
  struct Row {
    int height, width, editorWidth;
    bool cutHeight, cutWidth;
  };
  // The flags hold only for a frame at most 40 high and 20 wide: 1000 + 40 just fits into 1040,
  // and 1900 + 20 into 1920.
  const std::vector<Row> rows = {
      {5000, 4000, 9000, true, true},    // larger than the screen, the editor larger still
      {1040, 1900, 1900, true, false},   // a window closed maximised: its frame did not count
      {500, 700, 5000, false, false},    // the editor wider than the window
      {500, 700, 300, false, false},     // the editor narrower than the window
      {1000, 1880, 1880, false, false},  // fits with its frame
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(DataDir())));
    // Closing the window in the row before wrote this file. It goes away so that a row starts from
    // its own five values alone.
    QFile::remove(QString::fromStdString(SettingsPath()));
    SettingsFile settings([this] { return SettingsPath(); });
    settings.WriteIntSetting("form1.top", 0);
    settings.WriteIntSetting("form1.left", 0);
    settings.WriteIntSetting("form1.height", row.height);
    settings.WriteIntSetting("form1.width", row.width);
    settings.WriteIntSetting("form1.synedit1.width", row.editorWidth);
    MainWindow& w = Start();
    // Measured, not assumed, since the thickness of the frame depends on the platform the test
    // runs on.
    const QSize frame = w.frameGeometry().size() - w.size();
    // A cut side ends up as the screen's side less the frame. With a frame 30 high, the second
    // row's stored height of 1040 becomes 1010, while its width of 1900 stays.
    const QSize expected(row.cutWidth ? 1920 - frame.width() : row.width,
                         row.cutHeight ? 1040 - frame.height() : row.height);
    EXPECT_EQ(w.size(), expected) << row.height << " x " << row.width;
    EXPECT_LE(w.frameGeometry().height(), 1040);
    EXPECT_LE(w.frameGeometry().width(), 1920);
    // The editor starts 20 below the window's top and takes all the rest, whatever width was
    // stored for it. The third row gives 700 x 480 at (0, 20), not a width of 5000.
    EXPECT_EQ(w.editor()->geometry(), QRect(0, 20, expected.width(), expected.height() - 20))
        << "editor width " << row.editorWidth;
    // A resize after the start shows that the filling is not done just once while the stored sizes
    // are applied.
    w.resize(w.width() - 100, w.height() - 100);
    EXPECT_EQ(w.editor()->width(), w.width()) << "and it goes on filling it";
    ASSERT_TRUE(Close());
    // Key and number are searched as one string, so the number must stand directly below its key.
    // In the third row that is 600, the width after the resize, and no longer the 5000 written
    // before the start.
    EXPECT_NE(ReadFile(SettingsPath()).find("form1.synedit1.width\xc2\xb0|\r\n" + std::to_string(w.width())),
              std::string::npos);
    window_.reset();
  }
}

TEST_F(FilesAndSettingsTest, StandardPositionIsSevenEighthsOfTheScreen) {
  struct Row {
    QSize screen;
    QRect expected;  // left, top, width, height
  };
  // Fractions are dropped: 1366 * 7 / 8 is 1195.25 and gives 1195. The other sides divide evenly,
  // 768 to 672, 1920 to 1680 and 1080 to 945.
  for (const Row& row : {Row{{1366, 768}, {25, 25, 1195, 672}}, Row{{1920, 1080}, {25, 25, 1680, 945}}}) {
    // The row is captured by value because env_ keeps this function after the loop variable is
    // gone.
    env_.screenSize = [row] { return row.screen; };
    MainWindow& w = Start();
    Trigger("standardPlace");
    EXPECT_EQ(QRect(w.pos(), w.size()), row.expected);
    ASSERT_TRUE(Close());
  }
}

TEST_F(FilesAndSettingsTest, SaveAsCancelledDoesNothing) {
  MainWindow& w = Start();
  Type("x");
  // An empty optional plays the user's cancel. Answers are queued before the command is triggered,
  // since the dialog is answered while the command runs.
  dialogs_->saveAnswers.push_back(std::nullopt);
  Trigger("saveAs");
  EXPECT_TRUE(dialogs_->messages.empty());
  EXPECT_EQ(w.saveAsPath(), "");
  EXPECT_FALSE(FileExists(SheetPath(1))) << "the sheets are not saved";
}

TEST_F(FilesAndSettingsTest, SaveAsWritesTheFileSavesTheSheetsAndRemembersThePath) {
  MainWindow& w = Start();
  Type("eins\nzwei");
  const std::string target = Dir() + "/out.txt";
  dialogs_->saveAnswers.push_back(target);
  Trigger("saveAs");
  // The editor's bare LF becomes CRLF in the file, and the last line gets a line end although none
  // was typed.
  EXPECT_EQ(ReadFile(target), "eins\r\nzwei\r\n");
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Gespeichert auf \"" + target + "\""});
  EXPECT_EQ(SheetFile(1), "eins\r\nzwei\r\n");
  EXPECT_EQ(w.saveAsPath(), target);
  // Cancelled on purpose: the dialog is opened only to see which path it suggests. Open and
  // save-as share the remembered one.
  dialogs_->openAnswers.push_back(std::nullopt);
  Trigger("openFile");
  EXPECT_EQ(dialogs_->openPresets.back(), target);
  ASSERT_TRUE(Close());
  window_.reset();
  Start();
  dialogs_->saveAnswers.push_back(std::nullopt);
  Trigger("saveAs");
  EXPECT_EQ(dialogs_->savePresets.back(), target) << "remembered across a restart";
}

TEST_F(FilesAndSettingsTest, SavingAllSheetsTurnsTheChangeBarGreen) {
  MainWindow& w = Start();
  Type("neu");
  // The answer is a bit mask of the markers on the first line, with bit n set for marker n, hence
  // the shifts below.
  const auto markers = [&] { return w.editor()->SendScintilla(QsciScintillaBase::SCI_MARKERGET, 0UL); };
  // The change marker may come a little after the typing, so the test waits for it. Without this
  // the checks below could pass with no change ever marked.
  EXPECT_TRUE(QTest::qWaitFor([&] { return (markers() & (1 << editor::kChangedMarker)) != 0; }, 2000));
  dialogs_->saveAnswers.push_back(Dir() + "/x.txt");
  Trigger("saveAs");
  EXPECT_NE(markers() & (1 << editor::kSavedMarker), 0);
  EXPECT_EQ(markers() & (1 << editor::kChangedMarker), 0);
}

// The text of sheet a gives way to the file's, so it must be in the backup first. From then on a
// save-as writes two files, the chosen one and the one from the command line.
TEST_F(FilesAndSettingsTest, CommandLineFileIsShownBackedUpAndWrittenByEverySaveAs) {
  PutSheet(1, "alter Inhalt von a\r\n");
  const std::string cli = Dir() + "/notiz.txt";
  WriteFile(cli, "aus der Datei\nzweite\n");
  // Two names are given, and only the first is taken.
  MainWindow& w = Start({cli, Dir() + "/ignored.txt"});
  EXPECT_EQ(w.commandLineFile(), cli);
  EXPECT_EQ(w.editor()->Text(), "aus der Datei\nzweite");
  EXPECT_EQ(BackupFile(), "alter Inhalt von a\r\n") << "sheet a's text is kept";

  const std::string target = Dir() + "/kopie.txt";
  dialogs_->saveAnswers.push_back(target);
  Trigger("saveAs");
  // The order matters too: the chosen file is reported first, then the command-line file.
  EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"Gespeichert auf \"" + target + "\"",
                                                      "Auch gespeichert auf \"" + cli + "\""}));
  // The file came with bare LF line ends and is written back with CRLF.
  EXPECT_EQ(ReadFile(cli), "aus der Datei\r\nzweite\r\n");
  EXPECT_EQ(ReadFile(target), "aus der Datei\r\nzweite\r\n");

  dialogs_->saveAnswers.push_back(cli);  // to the command-line file itself
  Trigger("saveAs");
  // Both messages come even when the two paths are the same file.
  EXPECT_EQ(TakeMessages().size(), 2u);

  ASSERT_TRUE(Close());
  window_.reset();
  Start({cli});  // sheet a now holds the file's text: the backup stays as it is
  // A second backup at this start would have put the file's own text over the only copy of the old
  // sheet.
  EXPECT_EQ(BackupFile(), "alter Inhalt von a\r\n");
  Trigger("showBackup");
  EXPECT_EQ(window_->editor()->Text(), "alter Inhalt von a");
}

TEST_F(FilesAndSettingsTest, AFailingCommandLineWriteIsReported) {
  const std::string cli = Dir() + "/notiz.txt";
  WriteFile(cli, "x\n");
  Start({cli});
  // Swapped only after the start, because a folder named on the command line would not have been
  // taken at all. A folder also fails the write for root, whom missing write permission would not
  // stop.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(cli)));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(cli)));  // a folder in its place
  dialogs_->saveAnswers.push_back(Dir() + "/a.txt");
  Trigger("saveAs");
  const auto shown = TakeMessages();
  // The first message reports the chosen file as saved, so a failure of the second write does not
  // undo the first.
  ASSERT_EQ(shown.size(), 2u);
  // The program's words, then the reason below them.
  EXPECT_EQ(shown[1], "Konnte die Datei nicht auf \"" + cli + "\" speichern!\n\nDie Datei \"" + cli +
                          "\" konnte nicht gespeichert werden: Dort liegt ein Ordner.");
}

TEST_F(FilesAndSettingsTest, AFolderOrAMissingFileOnTheCommandLineShowsSheetA) {
  PutSheet(1, "Blatt a\r\n");
  // One path exists but is a folder, the other does not exist. Both are passed over without a
  // message, unlike a file that is there and cannot be read.
  for (const std::string& arg : {Dir(), Dir() + "/gibt-es-nicht.txt"}) {
    MainWindow& w = Start({arg});
    EXPECT_EQ(w.commandLineFile(), "");
    EXPECT_EQ(w.editor()->Text(), "Blatt a");
    EXPECT_TRUE(dialogs_->messages.empty());
    ASSERT_TRUE(Close());
  }
}

TEST_F(FilesAndSettingsTest, AnUnreadableCommandLineFileIsReportedAndStartFinishes) {
  // A socket's path exists and is no folder, yet opening it as a file fails, even for root.
  const std::string sock = Dir() + "/sock";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Strictly less, so that a zero byte from the initialisation above remains behind the copied
  // path.
  ASSERT_LT(sock.size(), sizeof(addr.sun_path));
  std::copy(sock.begin(), sock.end(), addr.sun_path);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  PutSheet(1, "Blatt a\r\n");
  MainWindow& w = Start({sock});
  ::close(fd);
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_NE(dialogs_->messages[0].text.find(sock), std::string::npos);
  EXPECT_EQ(w.editor()->Text(), "Blatt a");
  EXPECT_EQ(w.commandLineFile(), "");
  EXPECT_EQ(w.sheetButton(2)->x(), 35) << "the first paint ran to its end";
}

TEST_F(FilesAndSettingsTest, OpenWarnsOnlyWhenTheEditorHoldsText) {
  MainWindow& w = Start();
  const std::string file = Dir() + "/in.txt";
  WriteFile(file, "geladen\r\n");
  dialogs_->openAnswers.push_back(file);
  Trigger("openFile");
  EXPECT_TRUE(dialogs_->messages.empty()) << "empty editor: no warning";
  EXPECT_EQ(w.editor()->Text(), "geladen");
  EXPECT_EQ(w.saveAsPath(), file);
  EXPECT_EQ(SheetFile(1), "<missing>") << "open saves nothing itself";

  // The editor now holds "geladen", so the warning comes before the dialog. The cancel that
  // follows leaves the text as it was.
  dialogs_->openAnswers.push_back(std::nullopt);
  Trigger("openFile");
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Datei wird überschrieben, falls kein Abbruch."});
  EXPECT_EQ(w.editor()->Text(), "geladen");
}

TEST_F(FilesAndSettingsTest, OpeningAFileReplacesNothingThatCannotBeKeptFirst) {
  MainWindow& w = Start();
  Type("einziger Text");
  // A plain file stands where the history needs its folder, so the typed text cannot be kept as a
  // version.
  WriteFile(DataDir() + "/verlauf", "eine Datei, wo der Verlauf hingehört\n");
  const std::string file = Dir() + "/in.txt";
  WriteFile(file, "geladen\r\n");
  dialogs_->openAnswers.push_back(file);
  Trigger("openFile");
  const std::vector<std::string> shown = TakeMessages();
  // The first message is the usual warning about overwriting, the second says why nothing was
  // loaded.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[1].find("nicht geladen"), std::string::npos) << shown[1];
  EXPECT_EQ(w.editor()->Text(), "einziger Text");
}

TEST_F(FilesAndSettingsTest, OpenAndSaveAsErrorsStopTheCommand) {
  MainWindow& w = Start();
  Type("bleibt");
  dialogs_->openAnswers.push_back(Dir() + "/weg.txt");
  Trigger("openFile");
  // Copied from the dialogs directly because TakeMessages() gives only the texts, and the style is
  // checked here.
  auto shown = dialogs_->messages;
  // Warning first, then the error. The save-as further down has no warning, so there the error
  // stands alone.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].style, Dialogs::Style::Error);
  EXPECT_EQ(w.editor()->Text(), "bleibt");
  EXPECT_EQ(w.saveAsPath(), "");

  dialogs_->messages.clear();
  dialogs_->saveAnswers.push_back(Dir());  // a folder
  Trigger("saveAs");
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_EQ(dialogs_->messages[0].style, Dialogs::Style::Error);
  EXPECT_EQ(w.saveAsPath(), "");
  EXPECT_FALSE(FileExists(SheetPath(1))) << "nothing after the failing step";
}

TEST_F(FilesAndSettingsTest, BytesOfAnOpenedFileAreSavedBackUnchanged) {
  Start();
  // The length is given because the text holds a NUL, at which a plain literal would end: 13
  // bytes, counting both CRLFs. 0xff, 0xfe and the lone 0xf6 are not valid UTF-8, so a decoding
  // that replaces bad bytes would show. The CRLF at the end leaves saving nothing to add.
  const std::string bytes = std::string("A\0B\xff\xfe\r\nK\xf6ln\r\n", 13);
  const std::string file = Dir() + "/bin.txt";
  WriteFile(file, bytes);
  dialogs_->openAnswers.push_back(file);
  Trigger("openFile");
  dialogs_->saveAnswers.push_back(Dir() + "/zurueck.txt");
  Trigger("saveAs");
  EXPECT_EQ(ReadFile(Dir() + "/zurueck.txt"), bytes);
}

}  // namespace
}  // namespace kladdo::testing
