// SPDX-License-Identifier: GPL-3.0-or-later
// The real program as a process: signals, a hard kill, and a second copy.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>


#include <csignal>
#include <filesystem>
#include <fstream>

#include "ProcessFixture.h"
#include "sheets/Computer.h"
#include "platform/TextEditor.h"

namespace kladdo::testing {
namespace {

class ProcessTest : public ProcessFixture {};

// Help and version need neither a window nor a display: with the X11
// platform asked for and no display, making a window would abort.
TEST_F(ProcessTest, HelpAndVersionPrintAndEndWithoutAWindow) {
  struct Case {
    QString argument;
    std::string start;
  };
  for (const Case& c : {Case{"--help", "Aufruf: kladdo [DATEI]\n"}, Case{"--version", "Kladdo " KLADDO_VERSION "\n"}}) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("QT_QPA_PLATFORM", "xcb");
    e.remove("DISPLAY");
    e.remove("WAYLAND_DISPLAY");
    e.insert("XDG_DATA_HOME", QString::fromStdString(Dir() + "/userdata"));
    p.setProcessEnvironment(e);
    p.start(QString::fromStdString(ExePath()), {c.argument});
    ASSERT_TRUE(p.waitForFinished(30000)) << c.start;
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.start;
    EXPECT_EQ(p.exitCode(), 0) << c.start;
    const std::string out = p.readAllStandardOutput().toStdString();
    EXPECT_EQ(out.rfind(c.start, 0), 0u) << out;
    EXPECT_EQ(p.readAllStandardError().toStdString(), "");
    // Nothing was loaded or written: no data folder came into being.
    EXPECT_FALSE(FileExists(DataDir())) << c.start;
  }
}

// Runs the program to its end, nothing on screen (Launch); gives the peak
// memory it reports in bytes, -1 when it failed. The child's own rusage
// would not do: a child inherits its parent's peak.
long PeakOfRun(QProcess& p, const std::string& peakFile) {
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return -1;
  const std::string kib = ReadFile(peakFile);
  return kib.empty() ? -1 : std::stol(kib) * 1024;
}

// One line of 100 MB: opened as a file and closed, or shown as sheet "a",
// typed into and closed (its old text is then kept as a version). Laid out
// whole the line alone took ten times its size; the process now never holds
// more than three times the file, and every text ends up where it belongs.
TEST_F(ProcessTest, ALineOfAHundredMegabytesNeedsAtMostThreeTimesItsSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory is not Kladdo's";
#endif
  const std::string piece = "Einkaufen \xc3\x84pfel K\xc3\xa4se 25,90 \xe2\x82\xac Termin\t\xc3\xbc" "ber ";
  std::string line;
  while (line.size() < 100'000'000) line += piece;
  const double size = static_cast<double>(line.size());
  const std::string peakFile = Dir() + "/peak";
  ScopedEnvironment environment;
  environment.Set("KLADDO_TEST_PEAK_FILE", peakFile);

  const std::string path = Dir() + "/eine-zeile.txt";
  WriteFile(path, line);
  const long opened = PeakOfRun(Launch("", {}, {QString::fromStdString(path)}, 0, true), peakFile);
  ASSERT_GT(opened, 0) << "the run failed";
  EXPECT_LE(opened, 3.0 * size) << "opened: peak " << opened / 1e6 << " MB for " << size / 1e6 << " MB";
  EXPECT_TRUE(SheetFile(1) == line + "\r\n") << "the line is not sheet a";

  const long typed = PeakOfRun(Launch("Anfang ", {}, {}, 0, true), peakFile);
  ASSERT_GT(typed, 0) << "the run failed";
  EXPECT_LE(typed, 3.0 * size) << "typed into: peak " << typed / 1e6 << " MB for " << size / 1e6 << " MB";
  EXPECT_TRUE(SheetFile(1) == "Anfang " + line + "\r\n") << "the typed text is not in sheet a";
  const QStringList versions = QDir(QString::fromStdString(DataDir() + "/verlauf")).entryList(QDir::Files);
  ASSERT_EQ(versions.size(), 1) << "one version: the text before the typing";
  EXPECT_TRUE(ReadFile(DataDir() + "/verlauf/" + versions.front().toStdString()) == line + "\r\n")
      << "the old text is not the version";
}

// After "--" an argument that looks like an option is a file name.
TEST_F(ProcessTest, DashDashOpensAFileNamedLikeAnOption) {
  const QString work = QString::fromStdString(Dir() + "/arbeit");
  WriteFile(Dir() + "/arbeit/--help", "aus der Datei --help\n");
  QProcess p;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("QT_QPA_PLATFORM", "offscreen");
  e.insert("KLADDO_QUIT_AFTER_START", "1");
  e.insert("XDG_DATA_HOME", QString::fromStdString(Dir() + "/userdata"));
  e.insert("XDG_STATE_HOME", QString::fromStdString(Dir() + "/state"));
  p.setProcessEnvironment(e);
  p.setWorkingDirectory(work);
  p.start(QString::fromStdString(ExePath()), {"--", "--help"});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_EQ(SheetFile(1), "aus der Datei --help\r\n");
  EXPECT_EQ(p.readAllStandardOutput().toStdString(), "");
}

TEST_F(ProcessTest, TermHupAndIntSaveTheTypedText) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    QProcess& p = Launch("per Signal " + std::to_string(sig));
    ASSERT_TRUE(WaitForRecoveryFile());
    ::kill(static_cast<pid_t>(p.processId()), sig);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(SheetFile(1), "per Signal " + std::to_string(sig) + "\r\n") << sig;
    EXPECT_NE(ReadFile(SettingsPath()).find("form1.width"), std::string::npos);
    QFile::remove(QString::fromStdString(SheetPath(1)));
  }
}

TEST_F(ProcessTest, AfterAHardKillTheNextStartOffersTheText) {
  QProcess& p = Launch("vor dem Absturz");
  ASSERT_TRUE(WaitForRecoveryFile());
  p.kill();  // SIGKILL
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(SheetFile(1), "<missing>");
  dialogs_->questionAnswers.push_back(true);
  MainWindow& w = Start();
  EXPECT_EQ(dialogs_->questions.size(), 1u);
  EXPECT_EQ(w.editor()->Text(), "vor dem Absturz");
}

TEST_F(ProcessTest, AHardKillWhileTypingNeverStopsGivesBackAllButTheLastTwoSeconds) {
  std::string typed;
  for (int i = 0; typed.size() < 400; ++i) typed += "Wort" + std::to_string(i) + " ";
  QProcess& p = Launch(typed, {}, {}, 20);  // a key every 20 ms, no pause
  ASSERT_TRUE(WaitForRecoveryFile());
  QTest::qWait(3000);
  p.kill();  // SIGKILL while the keys keep coming
  ASSERT_TRUE(p.waitForFinished(30000));
  // Keys typed up to two seconds before the kill: about (3 s - 2 s) / 20 ms,
  // less what the start of typing took.
  const int atLeast = 30;
  dialogs_->questionAnswers.push_back(true);
  MainWindow& w = Start();
  ASSERT_EQ(dialogs_->questions.size(), 1u);
  const std::string back = w.editor()->Text();
  EXPECT_GE(back.size(), static_cast<std::size_t>(atLeast)) << back;
  EXPECT_EQ(typed.substr(0, back.size()), back) << "byte for byte, in order";
  EXPECT_LT(back.size(), typed.size()) << "the kill came while typing went on";
}

TEST_F(ProcessTest, TwoStartsWithAFileKeepTheOriginalSheetAFindableInTheHistory) {
  PutSheet(1, "mein Blatt a\r\n");
  WriteFile(Dir() + "/eins.txt", "eins\r\n");
  WriteFile(Dir() + "/zwei.txt", "zwei\r\n");
  for (const char* file : {"/eins.txt", "/zwei.txt"}) {
    QProcess& p = Launch("", {}, {QString::fromStdString(Dir() + file)}, 0, true);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
  }
  EXPECT_EQ(SheetFile(1), "zwei\r\n");
  bool found = false;
  for (const QString& name : QDir(QString::fromStdString(DataDir() + "/verlauf")).entryList(QDir::Files))
    found = found || ReadFile(DataDir() + "/verlauf/" + name.toStdString()) == "mein Blatt a\r\n";
  EXPECT_TRUE(found) << "sheet a as it was before is in datenblatt/verlauf";
}

TEST_F(ProcessTest, ASheetFileAnotherProgramReplacedSurvivesTheSaveOfASignal) {
  PutSheet(2, "alt\r\n");
  QProcess& p = Launch("auf a");
  ASSERT_TRUE(WaitForRecoveryFile());
  ASSERT_TRUE(WriteFileAtomic(SheetPath(2), "von drüben\r\n").ok());
  ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(SheetFile(2), "von drüben\r\n");
  EXPECT_EQ(SheetFile(1), "auf a\r\n");
}

TEST_F(ProcessTest, ASecondCopyOnTheSameFolderEndsAndTheFirstKeepsItsSheets) {
  QProcess& first = Launch("erste");
  ASSERT_TRUE(WaitForRecoveryFile());
  QProcess& second = Launch("zweite");
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);
  ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
  ASSERT_TRUE(first.waitForFinished(30000));
  EXPECT_EQ(SheetFile(1), "erste\r\n");
}

TEST_F(ProcessTest, ALockLeftByADeadCopyIsTakenOver) {
  QProcess& first = Launch("tot");
  ASSERT_TRUE(WaitForRecoveryFile());
  first.kill();
  ASSERT_TRUE(first.waitForFinished(30000));
  ASSERT_TRUE(QFile::exists(QString::fromStdString(DataDir() + "/kladdo-" + ThisComputer() + ".lock")));
  // Answer the recovery question of the new copy by removing the left-over.
  for (const QString& f : QDir(QString::fromStdString(DataDir())).entryList({"wiederherstellung-*"}, QDir::Files))
    QFile::remove(QString::fromStdString(DataDir()) + "/" + f);
  QProcess& again = Launch("lebt");
  ASSERT_TRUE(WaitForRecoveryFile());
  EXPECT_EQ(again.state(), QProcess::Running);
  ::kill(static_cast<pid_t>(again.processId()), SIGTERM);
  ASSERT_TRUE(again.waitForFinished(30000));
  EXPECT_EQ(SheetFile(1), "lebt\r\n");
}

TEST_F(ProcessTest, AScaledDesktopStoresTheGeometryInTheUnitsItRestores) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(DataDir())));
  const std::string key = "|\xc2\xb0";
  // The offscreen screen is 800 x 600, at scale 2 that is 400 x 300: the
  // window with its frame fits.
  WriteFile(SettingsPath(), key + "form1.top\xc2\xb0|\r\n40\r\n" + key + "form1.left\xc2\xb0|\r\n50\r\n" + key +
                                "form1.height\xc2\xb0|\r\n200\r\n" + key + "form1.width\xc2\xb0|\r\n300\r\n");
  for (int run = 0; run < 2; ++run) {
    QProcess& p = Launch("", QStringLiteral("2"));
    ASSERT_TRUE(p.waitForFinished(30000));
    const std::string stored = ReadFile(SettingsPath());
    for (const char* value : {"form1.top\xc2\xb0|\r\n40\r\n", "form1.left\xc2\xb0|\r\n50\r\n",
                              "form1.height\xc2\xb0|\r\n200\r\n", "form1.width\xc2\xb0|\r\n300\r\n"})
      EXPECT_NE(stored.find(value), std::string::npos) << "run " << run << ": " << value;
  }
}

}  // namespace
}  // namespace kladdo::testing
