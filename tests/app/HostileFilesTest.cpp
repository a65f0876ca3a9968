// SPDX-License-Identifier: GPL-3.0-or-later
// The real program against hostile files: links another user placed in the
// data folder, files without end, files too large to hold, and the modes of
// what it writes under a careless umask. Each case checks that nothing
// outside Kladdo's own files changed and that nothing typed was lost.
#include <QDir>
#include <QDirIterator>
#include <QProcess>

#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "PipeWriter.h"
#include "ProcessFixture.h"

namespace kladdo::testing {
namespace {

constexpr uid_t kOtherUser = 4242;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}
uid_t OwnerOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

class HostileFilesTest : public ProcessFixture {
 protected:
  // Starts the program with a umask of its own and the dialogs written to a log.
  QProcess& Run(const QStringList& arguments, const std::string& typed, mode_t mask, bool quitAfterStart) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("QT_QPA_PLATFORM", "offscreen");
    if (!typed.empty()) e.insert("KLADDO_TEST_INPUT", QString::fromStdString(typed));
    if (quitAfterStart) e.insert("KLADDO_QUIT_AFTER_START", "1");
    e.insert("KLADDO_TEST_DIALOG_LOG", QString::fromStdString(LogPath()));
    e.insert("XDG_DATA_HOME", QString::fromStdString(Dir() + "/userdata"));
    e.insert("XDG_STATE_HOME", QString::fromStdString(Dir() + "/state"));
    p->setProcessEnvironment(e);
    p->setChildProcessModifier([mask] { ::umask(mask); });
    p->start(QString::fromStdString(ExePath()), arguments);
    EXPECT_TRUE(p->waitForStarted(10000));
    processes_.push_back(std::move(p));
    return *processes_.back();
  }
  std::string LogPath() const { return Dir() + "/dialogs.log"; }
  // Ends the program as the system's shutdown does: everything is saved quietly.
  void EndWithSigterm(QProcess& p) {
    ASSERT_TRUE(WaitForRecoveryFile());
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(30000));
  }
  // Whether `text` is in one of Kladdo's own files: the data folder (its
  // links not followed) or the state folder.
  bool KeptSomewhere(const std::string& text) {
    for (const std::string& root : {DataDir(), Dir() + "/state"}) {
      QDirIterator it(QString::fromStdString(root), QDir::Files | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const std::string path = it.next().toStdString();
        if (QFileInfo(QString::fromStdString(path)).isSymLink()) continue;
        if (ReadFile(path).find(text) != std::string::npos) return true;
      }
    }
    return false;
  }
};

TEST_F(HostileFilesTest, LinksOfAnotherUserAreNotWrittenThroughAndTheTypedTextIsKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of another user are made with chown: root only";
  const std::string outside = Dir() + "/fremd";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(outside + "/ordner")));
  QDir().mkpath(QString::fromStdString(DataDir()));
  struct Link {
    std::string name, target, text;  // text empty: a folder
  };
  const Link links[] = {{"01.txt", outside + "/passwd", "root:x:0:0:root:/root:/bin/bash\n"},
                        {"kladdo.ini", outside + "/einstellungen", "fremde Einstellung\n"},
                        {"99.txt", outside + "/sicherung", "fremde Sicherung\n"},
                        {"verlauf", outside + "/ordner", ""}};
  for (const Link& l : links) {
    if (!l.text.empty()) WriteFile(l.target, l.text);
    ASSERT_EQ(::lchown(l.target.c_str(), kOtherUser, kOtherUser), 0);
    const std::string link = DataDir() + "/" + l.name;
    ASSERT_EQ(::symlink(l.target.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), kOtherUser, kOtherUser), 0);
  }
  PutSheet(2, "Blatt b\r\n");

  QProcess& p = Run({}, "Geheimnis im Blatt a", 022, false);
  EndWithSigterm(p);

  for (const Link& l : links) {
    EXPECT_EQ(OwnerOf(l.target), kOtherUser) << l.target;
    if (!l.text.empty()) {
      EXPECT_EQ(ReadFile(l.target), l.text) << l.target;
    }
  }
  EXPECT_TRUE(QDir(QString::fromStdString(outside + "/ordner")).isEmpty()) << "nothing in the other user's folder";
  EXPECT_TRUE(KeptSomewhere("Geheimnis im Blatt a")) << "the typed text is in a file of Kladdo's own";
  EXPECT_EQ(SheetFile(2), "Blatt b\r\n");
}

struct ModeRow {
  const char* name;
  mode_t mask;
};

void PrintTo(const ModeRow& row, std::ostream* out) { *out << row.name; }

class PrivateModesTest : public HostileFilesTest, public ::testing::WithParamInterface<ModeRow> {};

TEST_P(PrivateModesTest, WhatKladdoMakesIsTheUsersAloneAndExistingModesStay) {
  const ModeRow& row = GetParam();
  // First run: a new data folder with a sheet typed into.
  EndWithSigterm(Run({}, "erster Text", row.mask, false));
  EXPECT_EQ(ModeOf(DataDir()), 0700u);
  EXPECT_EQ(ModeOf(SheetPath(1)), 0600u);
  EXPECT_EQ(ModeOf(SettingsPath()), 0600u);
  for (const QString& name : QDir(QString::fromStdString(DataDir())).entryList(QDir::Files | QDir::Hidden))
    EXPECT_EQ(ModeOf(DataDir() + "/" + name.toStdString()) & 077, 0u) << name.toStdString();
  EXPECT_EQ(SheetFile(1), "erster Text\r\n");

  // A sheet the user opened up stays open; the copy of its old text does not.
  PutSheet(2, "altes b\r\n");
  ASSERT_EQ(::chmod(SheetPath(2).c_str(), 0644), 0);
  const std::string state = Dir() + "/state";
  QDir().mkpath(QString::fromStdString(state));
  // Second run: sheet b is loaded... and sheet a replaced, so its old text
  // goes into the history.
  EndWithSigterm(Run({}, "zweiter Text ", row.mask, false));
  EXPECT_EQ(ModeOf(SheetPath(1)), 0600u);
  EXPECT_EQ(ModeOf(SheetPath(2)), 0644u) << "an existing file keeps its mode";
  const QString history = QString::fromStdString(DataDir() + "/verlauf");
  EXPECT_EQ(ModeOf(history.toStdString()), 0700u);
  int versions = 0;
  for (const QString& name : QDir(history).entryList(QDir::Files)) {
    ++versions;
    EXPECT_EQ(ModeOf((history + "/" + name).toStdString()), 0600u) << name.toStdString();
  }
  EXPECT_GE(versions, 1) << "the old text of sheet a is kept";
  // Everything in the state folder too.
  QDirIterator it(QString::fromStdString(state), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const std::string path = it.next().toStdString();
    EXPECT_EQ(ModeOf(path) & 077, 0u) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Umasks, PrivateModesTest,
                         ::testing::Values(ModeRow{"Umask022", 022}, ModeRow{"Umask077", 077}, ModeRow{"Umask000", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OpenRow {
  const char* name;
  std::function<std::string(const std::string& dir)> setUp;  // the file named on the command line
  const char* message;                                       // part of the German message
};

void PrintTo(const OpenRow& row, std::ostream* out) { *out << row.name; }

// The writer of the quiet pipe; it goes with its case.
std::unique_ptr<PipeWriter>& QuietWriter() {
  static std::unique_ptr<PipeWriter> writer;
  return writer;
}

class FilesWithoutEndTest : public HostileFilesTest, public ::testing::WithParamInterface<OpenRow> {};

// Named on the command line, such a file is refused with a message before it
// is read; the window comes up at once and sheet a stays as it was.
TEST_P(FilesWithoutEndTest, AreRefusedAndSheetAStays) {
  const OpenRow& row = GetParam();
  PutSheet(1, "Blatt a bleibt\r\n");
  const std::string file = row.setUp(Dir());
  QProcess& p = Run({QString::fromStdString(file)}, "", 022, true);
  ASSERT_TRUE(p.waitForFinished(30000)) << "the window did not come up and go";
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_EQ(SheetFile(1), "Blatt a bleibt\r\n");
  const std::string log = ReadFile(LogPath());
  EXPECT_NE(log.find(row.message), std::string::npos) << log;
  QuietWriter().reset();
}

INSTANTIATE_TEST_SUITE_P(
    Files, FilesWithoutEndTest,
    ::testing::Values(
        OpenRow{"DevZero", [](const std::string&) { return std::string("/dev/zero"); }, "keine gewöhnliche Datei"},
        OpenRow{"DevUrandom", [](const std::string&) { return std::string("/dev/urandom"); }, "keine gewöhnliche Datei"},
        OpenRow{"SparseFileOf2Point5Gigabytes",
                [](const std::string& d) {
                  const std::string p = d + "/riesig.txt";
                  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT, 0600);
                  EXPECT_EQ(::ftruncate(fd, std::int64_t{5} << 29), 0);
                  ::close(fd);
                  return p;
                },
                "ist zu groß (2.560 MB)"},
        OpenRow{"PipeWithAQuietWriter",
                [](const std::string& d) {
                  // A writer that holds the pipe open and never ends it, until the case is over.
                  QuietWriter() = std::make_unique<PipeWriter>(d + "/pipe", "halb", PipeWriter::After::StayQuiet);
                  EXPECT_TRUE(QuietWriter()->ok());
                  return d + "/pipe";
                },
                "kam eine Sekunde lang nichts mehr"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kladdo::testing
