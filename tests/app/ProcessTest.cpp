// SPDX-License-Identifier: GPL-3.0-or-later
// The real program as a process: signals, a hard kill, and a second copy.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

#include "AppFixture.h"
#include "platform/TextEditor.h"

namespace kladdo::testing {
namespace {

class ProcessTest : public AppFixture {
 protected:
  ProcessTest() {
    QFile::copy(QStringLiteral(KLADDO_BINARY), QString::fromStdString(ExePath()));
    QFile::setPermissions(QString::fromStdString(ExePath()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  ~ProcessTest() override {
    for (auto& p : processes_) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
  QProcess& Launch(const std::string& typed, const QString& scale = {}) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("QT_QPA_PLATFORM", "offscreen");
    e.insert("KLADDO_RECOVERY_DELAY_MS", "50");
    e.insert("KLADDO_TEST_INPUT", QString::fromStdString(typed));
    e.insert("XDG_DATA_HOME", QString::fromStdString(Dir() + "/userdata"));
    if (!scale.isEmpty()) {
      e.insert("QT_SCALE_FACTOR", scale);
      e.insert("KLADDO_QUIT_AFTER_START", "1");
    }
    p->setProcessEnvironment(e);
    p->setProgram(QString::fromStdString(ExePath()));
    p->start();
    EXPECT_TRUE(p->waitForStarted(10000));
    processes_.push_back(std::move(p));
    return *processes_.back();
  }
  bool WaitForRecoveryFile() {
    return QTest::qWaitFor(
        [&] {
          return !QDir(QString::fromStdString(DataDir())).entryList({"wiederherstellung-*"}, QDir::Files).isEmpty();
        },
        30000);
  }
  std::vector<std::unique_ptr<QProcess>> processes_;
};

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

// After "--" an argument that looks like an option is a file name.
TEST_F(ProcessTest, DashDashOpensAFileNamedLikeAnOption) {
  const QString work = QString::fromStdString(Dir() + "/arbeit");
  WriteFile(Dir() + "/arbeit/--help", "aus der Datei --help\n");
  QProcess p;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("QT_QPA_PLATFORM", "offscreen");
  e.insert("KLADDO_QUIT_AFTER_START", "1");
  e.insert("XDG_DATA_HOME", QString::fromStdString(Dir() + "/userdata"));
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
  ASSERT_TRUE(QFile::exists(QString::fromStdString(DataDir() + "/kladdo.lock")));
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
  WriteFile(SettingsPath(), key + "form1.top\xc2\xb0|\r\n40\r\n" + key + "form1.left\xc2\xb0|\r\n50\r\n" + key +
                                "form1.height\xc2\xb0|\r\n300\r\n" + key + "form1.width\xc2\xb0|\r\n400\r\n");
  for (int run = 0; run < 2; ++run) {
    QProcess& p = Launch("", QStringLiteral("2"));
    ASSERT_TRUE(p.waitForFinished(30000));
    const std::string stored = ReadFile(SettingsPath());
    for (const char* value : {"form1.top\xc2\xb0|\r\n40\r\n", "form1.left\xc2\xb0|\r\n50\r\n",
                              "form1.height\xc2\xb0|\r\n300\r\n", "form1.width\xc2\xb0|\r\n400\r\n"})
      EXPECT_NE(stored.find(value), std::string::npos) << "run " << run << ": " << value;
  }
}

}  // namespace
}  // namespace kladdo::testing
