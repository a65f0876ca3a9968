// SPDX-License-Identifier: GPL-3.0-or-later
// Locks left in every state, a second start with a file, a deleted data
// folder, and the messages of odd places: the real program where it matters.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>
#include <fcntl.h>
#include <unistd.h>

#include "ProcessFixture.h"
#include "app/SingleInstance.h"
#include "platform/TextEditor.h"
#include "sheets/Computer.h"

namespace kladdo::testing {
namespace {

// Checks how the program behaves around its lock file and around paths it cannot read or write in
// the usual way. LockTest starts real processes or holds SingleInstance objects inside the test,
// and waits for files in the data folder to learn how far a process has come. The other two
// fixtures run the window inside the test and look at the messages and questions it raised.
// Results are mostly read from disk: sheets, versions in verlauf, the lock itself. Where a test
// changes a mode, a limit or a write fault, it is put back afterwards, since later steps depend on
// it.
class LockTest : public ProcessFixture {
 protected:
  LockTest() { QDir().mkpath(QString::fromStdString(DataDir())); }
  // Hides the base method and passes an empty scale, so KLADDO_QUIT_AFTER_START is not set here
  // and the process runs on until Term or the fixture's destructor ends it.
  QProcess& Launch(const std::string& typed, const QStringList& arguments = {}) {
    return ProcessFixture::Launch(typed, {}, arguments);
  }
  // A journal file is the sign that typed text has arrived in the program; a signal sent earlier
  // could find nothing to save. Gives false after 30 seconds.
  bool WaitForJournal() {
    return QTest::qWaitFor(
        [&] { return !QDir(QString::fromStdString(DataDir())).entryList({"*.journal"}, QDir::Files).isEmpty(); },
        30000);
  }
  // SIGTERM lets the program save before it ends, unlike QProcess::kill. Sheet files may be
  // compared only after the wait has returned.
  void Term(QProcess& p) {
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    EXPECT_TRUE(p.waitForFinished(30000));
  }
  // The computer's name is part of the file name, so locks from other computers in a synced folder
  // lie beside this one and do not replace it.
  std::string Lock() const { return DataDir() + "/kladdo-" + ThisComputer() + ".lock"; }
};

TEST_F(LockTest, LocksThatHoldNoRunningCopyAreTakenOver) {
  struct Row {
    const char* name;
    std::function<void(const std::string&)> leave;
  };
  const std::vector<Row> rows = {
      {"empty lock file", [](const std::string& path) { WriteFile(path, ""); }},
      {"garbled lock file", [](const std::string& path) { WriteFile(path, "\x01\x02 kein Inhalt\n"); }},
      {"process that is gone",
       [](const std::string& path) {
         // The host line names this machine, so the row is about a local process number and not
         // about a copy on another computer.
         WriteFile(path, "999999\nkladdo\n" + QSysInfo::machineHostName().toStdString() + "\n");
       }},
      {"a folder by the lock's name", [](const std::string& path) { QDir().mkpath(QString::fromStdString(path)); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.leave(Lock());
    // Left by a copy that ended a while ago (a fresh empty lock may be one a
    // starting copy is still writing: that is looked at again first).
    QFile lock(QString::fromStdString(Lock()));
    // A folder cannot be opened as a file, so the last row skips the change of time; the three
    // file rows are dated back 60 seconds.
    if (lock.open(QIODevice::ReadWrite))
      lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    lock.close();
    QProcess& p = Launch(std::string("nach ") + row.name);
    // A copy that gave way to the lock would end; a journal and a process still running show that
    // it took over.
    ASSERT_TRUE(WaitForJournal());
    EXPECT_EQ(p.state(), QProcess::Running);
    Term(p);
    EXPECT_EQ(SheetFile(1), std::string("nach ") + row.name + "\r\n");
    // Typed text goes in front of what the sheet holds, so a sheet left from this row would spoil
    // the comparison in the next.
    QFile::remove(QString::fromStdString(SheetPath(1)));
  }
}

TEST_F(LockTest, LocksOfOtherComputersNeverStandInTheWay) {
  // A synced folder brings the locks of copies running elsewhere (and the
  // one lock name every computer used before), naming live processes there.
  WriteFile(DataDir() + "/kladdo.lock", "4242\nkladdo\nlaptop-im-buero\n");
  // The name differs from Lock() in its computer part, though process number and program name look
  // like those of a real lock.
  WriteFile(DataDir() + "/kladdo-laptop-im-buero-1a2b3c.lock", "4242\nkladdo\nlaptop-im-buero\n");
  {
    // Both instances live in this block, so the checks after it also cover what releasing the lock
    // does to the foreign files.
    SingleInstance instance(DataDir());
    EXPECT_EQ(instance.Acquire(), SingleInstance::Outcome::Acquired);
    EXPECT_TRUE(FileExists(Lock()));
    // A second copy on this computer still finds the first.
    SingleInstance second(DataDir());
    // Two objects in one process are enough here: the second is told Running although the holder
    // has the same process number.
    EXPECT_EQ(second.Acquire(), SingleInstance::Outcome::Running);
  }
  EXPECT_EQ(ReadFile(DataDir() + "/kladdo-laptop-im-buero-1a2b3c.lock"), "4242\nkladdo\nlaptop-im-buero\n")
      << "another computer's lock is left alone";
  EXPECT_TRUE(FileExists(DataDir() + "/kladdo.lock"));
}

TEST_F(LockTest, ASecondStartWithAFileHandsItToTheRunningCopy) {
  PutSheet(1, "mein Blatt a\r\n");
  WriteFile(Dir() + "/brief.txt", "Lieber Hans\r\n");
  QProcess& first = Launch("");
  // The first copy types nothing and so gives no journal to wait for; its lock is the earliest
  // sign of life.
  ASSERT_TRUE(QTest::qWaitFor([&] { return FileExists(Lock()); }, 30000));
  QTest::qWait(500);  // the window is up
  QProcess& second = Launch("", {QString::fromStdString(Dir() + "/brief.txt")});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);
  // The running copy holds the letter in sheet a; ending it makes sure the file is written before
  // it is read.
  Term(first);
  EXPECT_EQ(SheetFile(1), "Lieber Hans\r\n");
  EXPECT_EQ(BackupFile(), "mein Blatt a\r\n");
  // One version means that the replaced text was kept once and that the save at the end added no
  // other.
  EXPECT_EQ(QDir(QString::fromStdString(DataDir() + "/verlauf")).entryList(QDir::Files).size(), 1);
}

TEST_F(LockTest, ADeletedDataFolderComesBackWithItsLockSoASecondCopyFindsTheFirst) {
  QProcess& first = Launch("bleibt");
  ASSERT_TRUE(WaitForJournal());
  // This takes the lock and the journal away too, while the first copy still has its text in
  // memory.
  ASSERT_TRUE(QDir(QString::fromStdString(DataDir())).removeRecursively());
  ASSERT_TRUE(QTest::qWaitFor([&] { return FileExists(Lock()); }, 10000)) << "the lock is taken again";
  QProcess& second = Launch("zweite");
  // The second copy ends by itself because it meets the renewed lock; without that lock both would
  // write the same sheets.
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(first.state(), QProcess::Running);
  Term(first);
  EXPECT_EQ(SheetFile(1), "bleibt\r\n");
}

TEST_F(LockTest, NoFileHandleLeftDuringASaveKeepsTheLock) {
  SingleInstance instance(DataDir());
  ASSERT_EQ(instance.Acquire(), SingleInstance::Outcome::Acquired);
  // Every file handle taken, as a process at its limit has them (under a
  // small limit, so that taking them all is quick).
  struct rlimit limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  // Only the soft limit is lowered. The hard limit stays, so the old soft limit can be set again
  // without special rights; a soft limit already below 1024 is kept.
  const struct rlimit small {std::min<rlim_t>(limit.rlim_cur, 1024), limit.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &small), 0);
  std::vector<int> taken;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  // Read at once, because the calls that follow may overwrite errno.
  const int why = errno;
  instance.KeepHeld();  // what a save does first
  // Stored and checked later: an ASSERT that returned here would leave the handles taken and the
  // limit small for the tests that follow.
  const bool lockThere = FileExists(Lock());
  for (const int fd : taken) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &limit);
  // EMFILE is the limit of this process. Any other error would mean that the loop stopped for a
  // different reason and the case was not tested.
  ASSERT_EQ(why, EMFILE);
  EXPECT_TRUE(lockThere) << "the lock was removed while no handle was left";
  instance.KeepHeld();
  EXPECT_TRUE(FileExists(Lock()));
  SingleInstance second(DataDir());
  EXPECT_EQ(second.Acquire(), SingleInstance::Outcome::Running) << "a second copy still finds the first";
}

class OddPlacesTest : public AppFixture {};

TEST_F(OddPlacesTest, APathThatIsNotUtf8OpensLikeAnyOther) {
  // The literal is split before the "e" because it is a hex digit and would be read as part of
  // \xdf.
  const std::string latin1 = Dir() + "/Gr\xfc\xdf" "e.txt";  // "Grüße" in Latin-1
  {
    // Plain system calls create the file, so the bytes of its name pass through no QString
    // conversion.
    const int fd = ::open(latin1.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // "aus Latin-1" has 11 bytes, with CR and LF 13.
    ASSERT_EQ(::write(fd, "aus Latin-1\r\n", 13), 13);
    ::close(fd);
  }
  MainWindow& w = Start({latin1});
  EXPECT_EQ(w.editor()->Text(), "aus Latin-1");
  EXPECT_EQ(w.commandLineFile(), latin1);
  ::unlink(latin1.c_str());  // QDir cannot name it to clean up
}

TEST_F(OddPlacesTest, ADataFolderThatIsAFileIsNotCalledAFolder) {
  WriteFile(Dir() + "/bin/datenblatt", "keine Notizen\n");
  Start();
  const auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("ist eine Datei, kein Ordner"), std::string::npos) << messages[0];
  // The sentence that calls the path a folder must be absent, so here npos is the expected result.
  EXPECT_EQ(messages[0].find("Der Ordner \"" + Dir() + "/bin/datenblatt"), std::string::npos);
}

TEST_F(OddPlacesTest, EachNewSaveFailureIsToldWhenItHappens) {
  Start();
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(SheetPath(1))));  // sheet a cannot be written
  Type("a");
  // Leaving a sheet saves it. Sheet a's path is a folder, so this save fails and gives the first
  // message.
  ClickSheet(2);
  EXPECT_EQ(TakeMessages().size(), 1u);
  Type("b");
  ClickSheet(1);  // the same failure again: not told again
  EXPECT_TRUE(TakeMessages().empty());
  // Succeeds only if sheet b was saved when it was left, which shows that sheet a's failure did
  // not hold up the others.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(SheetPath(2))));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(SheetPath(2))));  // now sheet b too
  ClickSheet(2);
  const auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u) << "a new failure is told";
  EXPECT_NE(messages[0].find("Datenblatt b"), std::string::npos);
}

TEST_F(OddPlacesTest, AFullDiskAtShutdownKeepsTheTextInTheStateFolderForTheNextStart) {
  PutSheet(1, "alt\r\n");
  MainWindow& w = Start();
  Type("neu ");
  const std::string data = DataDir();
  // True for paths that begin with the data folder, so writes there fail while the state folder
  // can still be written. The path is captured by value.
  SetWriteFaultForTesting([data](const std::string& path) { return path.rfind(data, 0) == 0; });
  w.SaveForShutdown();  // a logout or SIGTERM on a full disk
  SetWriteFaultForTesting(nullptr);
  EXPECT_EQ(SheetFile(1), "alt\r\n");
  const QStringList spare = QDir(QString::fromStdString(Dir() + "/state/kladdo"))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  ASSERT_EQ(spare.size(), 1);
  // The first window has to be gone before the second start, as it would be after a real logout.
  window_.reset();
  // Queued beforehand, because the question comes up during Start.
  dialogs_->questionAnswers.push_back(true);
  Start();
  ASSERT_EQ(dialogs_->questions.size(), 1u);
  EXPECT_EQ(SheetFile(1), "neu alt\r\n");
}

// Permissions mean nothing to root: these run as an ordinary user (CI does).
class ReadOnlyPlacesAsUserTest : public AppFixture {
 protected:
  // A skip in SetUp keeps the test body from running; TearDown still runs, and its chmod does no
  // harm if the folder was never made.
  void SetUp() override {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write everywhere; CI runs this as an ordinary user";
  }
  // Entries of a 0555 folder cannot be deleted. TearDown also runs after a failed ASSERT, so the
  // folder can be cleaned up in that case too.
  void TearDown() override { ::chmod(DataDir().c_str(), 0755); }
  std::string UserSheet(int sheet) const {
    return ReadFile(Dir() + "/userdata/kladdo/datenblatt/" + SheetStore::FileName(sheet) + ".txt");
  }
};

TEST_F(ReadOnlyPlacesAsUserTest, SheetsInAFolderThatCannotBeWrittenAreShownAndSavedElsewhere) {
  PutSheet(1, "meine Notizen\r\n");
  PutSheet(2, "vom Stick\r\n");
  // In the user's folder sheet b is newer than on the stick: it stays.
  WriteFile(Dir() + "/userdata/kladdo/datenblatt/02.txt", "neuer im Heimordner\r\n");
  // Seconds since 1970, a time in 2001, so the sheet on the stick is clearly older than the one
  // just written to the user's folder.
  struct utimbuf old {1000000000, 1000000000};
  ::utime(SheetPath(2).c_str(), &old);
  // Reading and listing stay possible, creating and replacing entries do not. It has to follow the
  // PutSheet calls, which need to write here.
  ASSERT_EQ(::chmod(DataDir().c_str(), 0555), 0);
  MainWindow& w = Start();
  EXPECT_EQ(w.editor()->Text(), "meine Notizen") << "the user's own sheets, not other ones";
  const auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(DataDir()), std::string::npos);
  EXPECT_NE(messages[0].find(Dir() + "/userdata/kladdo/datenblatt"), std::string::npos);
  EXPECT_NE(messages[0].find("\"a\""), std::string::npos) << messages[0];
  Type("mehr ");
  ASSERT_TRUE(Close());
  EXPECT_EQ(UserSheet(1), "mehr meine Notizen\r\n");
  EXPECT_EQ(UserSheet(2), "neuer im Heimordner\r\n") << "never over newer text";
  EXPECT_EQ(SheetFile(1), "meine Notizen\r\n") << "the read-only folder is left as it is";
}

TEST_F(ReadOnlyPlacesAsUserTest, AWritableFileInAClosedFolderIsWrittenInPlaceAndItsTextKept) {
  const std::string closed = Dir() + "/geschlossen";
  WriteFile(closed + "/brief.txt", "alter Brief\r\n");
  // The file keeps its own write permission, but no new file can be made beside it and renamed
  // over it; its content has to be overwritten directly.
  ASSERT_EQ(::chmod(closed.c_str(), 0555), 0);
  Start();
  Type("neuer Brief");
  dialogs_->saveAnswers.push_back(closed + "/brief.txt");
  Trigger("saveAs");
  EXPECT_EQ(ReadFile(closed + "/brief.txt"), "neuer Brief\r\n");
  const auto messages = TakeMessages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0], "Gespeichert auf \"" + closed + "/brief.txt\"");
  // The test does not rely on how versions are named, so it compares the content of every file in
  // the history.
  bool kept = false;
  for (const QString& v : QDir(QString::fromStdString(DataDir() + "/verlauf")).entryList(QDir::Files))
    kept = kept || ReadFile(DataDir() + "/verlauf/" + v.toStdString()) == "alter Brief\r\n";
  EXPECT_TRUE(kept) << "the old text is in the history first";
  ::chmod(closed.c_str(), 0755);
}

TEST_F(ReadOnlyPlacesAsUserTest, AFileInAClosedFolderIsNotWrittenInPlaceWhenItsTextCannotBeKept) {
  const std::string closed = Dir() + "/geschlossen";
  const std::string letter = closed + "/brief.txt";
  WriteFile(letter, "alter Brief\r\n");
  ASSERT_EQ(::chmod(closed.c_str(), 0555), 0);
  Start();
  Type("neuer Brief");
  // The rows build on each other: the file named verlauf stays for the second row, whose message
  // must still give the unreadable letter as the reason.
  const struct Row {
    const char* name;
    std::function<void()> spoil;
    const char* why;
  } rows[] = {
      {"no history folder can be made", [&] { WriteFile(DataDir() + "/verlauf", ""); }, "verlauf"},
      {"the file can be written but not read", [&] { ::chmod(letter.c_str(), 0200); }, "kann nicht gelesen werden"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.spoil();
    dialogs_->saveAnswers.push_back(letter);
    Trigger("saveAs");
    ::chmod(letter.c_str(), 0644);
    // The mode was set back just above, since a file with mode 0200 could not be read for this
    // comparison.
    EXPECT_EQ(ReadFile(letter), "alter Brief\r\n") << "nothing written without the version";
    const auto messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("nicht überschrieben"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(row.why), std::string::npos) << "and why: " << messages[0];
  }
  ::chmod(closed.c_str(), 0755);
}

TEST_F(OddPlacesTest, BackBesideTheProgramTheUserIsToldWhereNewerSheetsAre) {
  PutSheet(3, "alt auf dem Stick\r\n");
  // Dates the stick's sheet to 2001. Here the data folder stays writable, so it is used, and the
  // newer sheet elsewhere is only reported.
  struct utimbuf old {1000000000, 1000000000};
  ::utime(SheetPath(3).c_str(), &old);
  WriteFile(Dir() + "/userdata/kladdo/datenblatt/03.txt", "neuer im Heimordner\r\n");
  Start();
  const auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("neuere Fassungen der Datenblätter \"c\""), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find(Dir() + "/userdata/kladdo/datenblatt"), std::string::npos);
}

}  // namespace
}  // namespace kladdo::testing
