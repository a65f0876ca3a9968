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
