// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sheets/DataFolder.h"
#include "../support/PipeWriter.h"
#include "sheets/LineFile.h"

namespace kladdo {
namespace {

// Exercises splitting, joining, reading and replacing text files, then the choice of the data
// folder, then the bounds on what a read takes in. Files are mostly inspected through Read, which
// goes through QFile instead of the functions under test and returns a marker text when a file
// cannot be opened. Write faults and read limits are set for the whole process, so they have to be
// reset before the next test. The table at the end has its cases build a file or pipe first and
// hand back the path to read.
std::string Read(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll().toStdString();
}

// The two forms differ after a final line end: a file's last line is merely finished by it, while
// the editor shows one more, empty line. An empty text has no lines in either form.
struct SplitRow {
  std::string text;
  Lines file;    // as a file is read
  Lines editor;  // as the editor shows it
};

TEST(LineFile, SplitsAtCrLfLoneCrAndLoneLf) {
  // LF followed by CR is two line ends, so a\n\rb has an empty line in the middle, whereas CR LF
  // is one. In a\r\r\nb the first CR stands alone and the second belongs to the LF. The last row
  // gives its length, 5, because a plain literal would end at the null byte.
  const std::vector<SplitRow> rows = {
      {"", {}, {}},
      {"a", {"a"}, {"a"}},
      {"a\r\n", {"a"}, {"a", ""}},
      {"a\r\nb", {"a", "b"}, {"a", "b"}},
      {"a\nb\n", {"a", "b"}, {"a", "b", ""}},
      {"a\rb\r", {"a", "b"}, {"a", "b", ""}},
      {"a\n\rb", {"a", "", "b"}, {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}, {"a", "", "b"}},
      {"\r\n", {""}, {"", ""}},
      {"\r\n\r\n", {"", ""}, {"", "", ""}},
      {std::string("x\0y\r\n", 5), {std::string("x\0y", 3)}, {std::string("x\0y", 3), ""}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(SplitLines(row.text), row.file) << "text: " << row.text;
    EXPECT_EQ(SplitEditorLines(row.text), row.editor) << "text: " << row.text;
  }
}

TEST(LineFile, JoinPutsCrLfAfterEveryLine) {
  EXPECT_EQ(JoinLines({}), "");
  // One empty line is not the same as no lines: it leaves a line end in the file.
  EXPECT_EQ(JoinLines({""}), "\r\n");
  EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
  EXPECT_EQ(JoinEditorLines({"a", "", "b"}), "a\n\nb");
  // JoinEditorLines puts LF between lines and none after the last, so the empty last line turns
  // into the final LF of "a\n", and splitting brings it back.
  EXPECT_EQ(SplitEditorLines(JoinEditorLines({"a", ""})), (Lines{"a", ""}));
}

TEST(LineFile, TheOnePassConversionsAgreeWithSplittingAndJoining) {
  // Each conversion is checked against the line-by-line way it stands for.
  const std::string texts[] = {"",         "a",        "a\r\n",          "a\n",           "a\r",
                               "\r\n",     "\n\n",     "a\r\nb",         "a\r\n\r\nb\r\n", "a\rb\nc\r\n",
                               "\r\r\n\n", "ä\0ü\r\n", "x\xff\xfe\ny", "\r",             "a\r\n\r"};
  for (const std::string& t : texts) {
    SCOPED_TRACE(::testing::PrintToString(t));
    // Editor text keeps its empty last line: "a\r\n" splits into a and an empty line and becomes
    // "a\r\n\r\n". NormalFileText below leaves the same input as it is.
    EXPECT_EQ(EditorTextToFileText(t), JoinLines(SplitEditorLines(t)));
    EXPECT_EQ(NormalFileText(t), JoinLines(SplitLines(t)));
    // True exactly when normalising would change nothing: "a\r\n" is normal, "a" is not because
    // its line end is missing.
    EXPECT_EQ(IsNormalFileText(t), JoinLines(SplitLines(t)) == t);
    EXPECT_EQ(FileTextToEditorText(t), JoinEditorLines(SplitLines(t)));
    // In two pieces, split anywhere but between CR and LF.
    for (std::size_t cut = 0; cut <= t.size(); ++cut) {
      // Cut there, the CR would end one line in the first piece and the LF another in the second,
      // giving two line ends for one.
      if (cut > 0 && cut < t.size() && t[cut - 1] == '\r' && t[cut] == '\n') continue;
      std::string pieces;
      // The flag marks the piece that ends the text, whose final line end is not shown as a line.
      // With the cut at the very end the first piece already is that one, and the empty piece
      // after it must add nothing.
      AppendEditorText(pieces, std::string_view(t).substr(0, cut), cut == t.size());
      AppendEditorText(pieces, std::string_view(t).substr(cut), true);
      EXPECT_EQ(pieces, FileTextToEditorText(t)) << "cut at " << cut;
    }
  }
}

// Whether the editor holds a file's text, found piece by piece: what tells a
// sheet shown again from one that changed while it was away.
TEST(LineFile, TheEditorFormIsRecognisedPieceByPiece) {
  std::string big;
  while (big.size() < (1u << 20) - 1) big += "Zeile mit Ä\r\n";
  // Leaves 1,048,575 bytes, one short of 1 MiB. The CR appended next is the last byte of the first
  // MiB and its LF the first byte of the second.
  big.resize((1u << 20) - 1);
  big += "\r\nnach der Grenze\r\n";  // a CR LF across the first piece's end
  const std::string texts[] = {"", "a", "a\r\n", "a\rb\nc\r\n", "x\xff\xfe\ny", "\r\r\n\n", big};
  for (const std::string& t : texts) {
    // Long texts are named by their size, so a failure does not print a megabyte.
    SCOPED_TRACE(t.size() < 40 ? ::testing::PrintToString(t) : std::to_string(t.size()) + " bytes");
    const std::string shown = FileTextToEditorText(t);
    EXPECT_TRUE(IsEditorFormOf(shown, t));
    EXPECT_FALSE(IsEditorFormOf(shown + "x", t)) << "more in the editor";
    // An empty text has no byte to take away or to change.
    if (!shown.empty()) {
      EXPECT_FALSE(IsEditorFormOf(shown.substr(0, shown.size() - 1), t)) << "less in the editor";
      std::string changed = shown;
      // Flipping one bit always gives a different byte and keeps the length, so a comparison of
      // lengths alone would not notice it.
      changed[changed.size() / 2] ^= 0x20;
      EXPECT_FALSE(IsEditorFormOf(changed, t)) << "a byte in the middle";
    }
  }
}

TEST(LineFile, WritesAndReadsBytesUnchanged) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/x.txt";
  // FC and DF are not valid UTF-8 here, so any conversion on the way would damage them. The
  // literals are broken because the e and the b that follow are hex digits and would be drawn into
  // the escapes.
  const Lines lines = {"Gr\xfc\xdf" "e", "\xef\xbb\xbf" "bom is just bytes", ""};
  ASSERT_TRUE(SaveLines(path, lines).ok());
  // The bytes EF BB BF in the second line stay, and the empty third line shows as a CR LF of its
  // own.
  EXPECT_EQ(Read(path), "Gr\xfc\xdf" "e\r\n\xef\xbb\xbf" "bom is just bytes\r\n\r\n");
  Lines back;
  ASSERT_TRUE(LoadLines(path, back).ok());
  EXPECT_EQ(back, lines);
}

TEST(LineFile, EveryErrorASaveCanMeetHasAGermanReason) {
  // What open, write, fsync, fchmod, rename, link, unlink and mkdir can
  // report while a file is saved.
  for (const int err : {ENOSPC, EDQUOT, EACCES, EPERM, EROFS, ENOENT, EISDIR, ENOTDIR, EIO, ENAMETOOLONG, ELOOP,
                        EMFILE, ENFILE, EFBIG, ETXTBSY, EBUSY, EXDEV, EEXIST, ENOTEMPTY, EMLINK, EAGAIN, EINTR,
                        ENOMEM, ENXIO, ENODEV, ESTALE, ETIMEDOUT, ENOLINK, ECOMM, EOVERFLOW, EINVAL, EOPNOTSUPP,
                        EBADF, EFAULT, ESPIPE}) {
    SCOPED_TRACE(err);
    const std::string reason = SystemError(err);
    // That word belongs to the fallback for numbers without a text of their own, so finding it
    // means an error code is missing from the translations.
    EXPECT_EQ(reason.find("Systemfehler"), std::string::npos) << reason;
    EXPECT_EQ(reason.back(), '.');
  }
  EXPECT_EQ(SystemError(18), SystemError(EXDEV)) << "the cross-device rename of the report";
  EXPECT_EQ(SystemError(9999), "Systemfehler 9999.") << "an unknown number is still named";
}

// Reads a file; a failure's reason goes to `error` for the checks.
bool ReadKeepingReason(const std::string& path, std::string& data, std::string& error) {
  const Result result = ReadFileBytes(path, data);
  error = result.reason();
  return result.ok();
}

TEST(LineFile, ReadingAMissingFileOrAFolderFailsWithAGermanReason) {
  QTemporaryDir dir;
  std::string data, error;
  // Both calls share data and error, so error has to be checked before the next read replaces it.
  const auto read = [&](const std::string& path) { return ReadKeepingReason(path, data, error); };
  EXPECT_FALSE(read(dir.path().toStdString() + "/nope.txt"));
  EXPECT_NE(error.find("kann nicht gelesen werden"), std::string::npos) << error;
  EXPECT_FALSE(read(dir.path().toStdString()));
  EXPECT_NE(error.find("Ordner"), std::string::npos) << error;
}

TEST(LineFile, AFailedWriteLeavesTheOldFileAndNoLeftovers) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/x.txt";
  ASSERT_TRUE(WriteFileAtomic(path, "old\r\n").ok());
  // Fails writes to any path. No fatal check stands between this and the reset, so the fault
  // cannot leak into later tests.
  SetWriteFaultForTesting([](const std::string&) { return true; });
  const std::string error = WriteFileAtomic(path, std::string(100000, 'n')).reason();
  SetWriteFaultForTesting(nullptr);
  EXPECT_NE(error, "");
  EXPECT_EQ(Read(path), "old\r\n");
  // Hidden files are listed too, since a forgotten temporary file might have a name starting with
  // a dot.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"x.txt"});
}

// The first target exists but is a folder; the second lies in a folder that writing must not
// create.
TEST(LineFile, WritingToAFolderOrIntoAMissingFolderFails) {
  QTemporaryDir dir;
  EXPECT_FALSE(WriteFileAtomic(dir.path().toStdString(), "x").ok());
  EXPECT_FALSE(WriteFileAtomic(dir.path().toStdString() + "/missing/x.txt", "x").ok());
}

TEST(LineFile, ALinkKeepsPointingAtItsTargetWhichIsWritten) {
  QTemporaryDir dir;
  const QString target = dir.path() + "/elsewhere.txt";
  const QString link = dir.path() + "/01.txt";
  ASSERT_TRUE(WriteFileAtomic(target.toStdString(), "old").ok());
  ASSERT_TRUE(QFile::link(target, link));
  // Renaming a new file over the link's own name would replace the link, and the target would keep
  // its old text. The write therefore has to go to where the link leads.
  ASSERT_TRUE(WriteFileAtomic(link.toStdString(), "new").ok());
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(Read(target.toStdString()), "new");
}

// Counts this process's descriptors through Linux's /proc. System adds pipes, sockets and devices
// to the plain files. Listing may itself hold a descriptor, so just the difference between two
// counts means anything.
int OpenFiles() { return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size()); }

TEST(LineFile, FailedWritesLeaveNoOpenFilesBehind) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/x.txt";
  const int before = OpenFiles();
  SetWriteFaultForTesting([](const std::string&) { return true; });
  // Twenty rounds turn a leak of one descriptor per failed write into a clear difference.
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(WriteFileAtomic(path, "data").ok());
  SetWriteFaultForTesting(nullptr);
  EXPECT_EQ(OpenFiles(), before);
}

TEST(LineFile, AChainOfLinksIsFollowedToTheEnd) {
  QTemporaryDir dir;
  const QString target = dir.path() + "/ziel.txt";
  const QString middle = dir.path() + "/mitte.txt";
  const QString link = dir.path() + "/01.txt";
  ASSERT_TRUE(WriteFileAtomic(target.toStdString(), "alt").ok());
  ASSERT_TRUE(QFile::link(target, middle));
  ASSERT_TRUE(QFile::link(middle, link));
  ASSERT_TRUE(WriteFileAtomic(link.toStdString(), "neu").ok());
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  // Following one link only would replace this one with a regular file and leave the target at its
  // old text.
  EXPECT_TRUE(QFileInfo(middle).isSymLink());
  EXPECT_EQ(Read(target.toStdString()), "neu");
}

TEST(LineFile, AReadOnlyFileIsNotReplaced) {
  // For root the permission bits do not forbid writing, so the refusal could not be seen.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  QTemporaryDir dir;
  const QString path = dir.path() + "/x.txt";
  ASSERT_TRUE(WriteFileAtomic(path.toStdString(), "alt").ok());
  // Replacing by rename needs permission for the folder, not for the file. Without a check of the
  // file itself, this write would go through.
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
  EXPECT_NE(WriteFileAtomic(path.toStdString(), "neu").reason().find("schreibgeschützt"), std::string::npos);
  EXPECT_EQ(Read(path.toStdString()), "alt");
}

// The message names the real cause: the folder is there, it takes no files.
TEST(LineFile, AFolderThatTakesNoFilesIsNotCalledMissing) {
  // /proc exists but lets nobody create files in it, not even root, which separates this cause
  // from a missing folder.
  const Result r = WriteFileAtomic("/proc/nope.txt", "x");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.reason().find("können keine Dateien angelegt werden"), std::string::npos) << r.reason();
  EXPECT_EQ(r.reason().find("fehlt"), std::string::npos) << r.reason();
  // The process number makes it unlikely that such a folder exists.
  const Result missing = WriteFileAtomic("/nirgends-" + std::to_string(::getpid()) + "/x.txt", "x");
  EXPECT_NE(missing.reason().find("Der Ordner fehlt"), std::string::npos) << missing.reason();
}

// A copy of notes is the user's alone, also where an older copy of that
// name was open to all.
TEST(LineFile, APrivateCopyIsTheUsersAloneWhateverItReplaces) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/99.txt";
  for (const mode_t old : {0644, 0666, 0640, 0600}) {
    // Starts every round with a new file; the one from the round before was unlinked, so its mode
    // cannot carry over.
    ASSERT_TRUE(WriteFileAtomic(path, "alt").ok());
    // chmod sets the mode exactly, whereas the mode given when creating a file is narrowed by the
    // umask.
    ASSERT_EQ(::chmod(path.c_str(), old), 0);
    EXPECT_TRUE(WritePrivateCopy(path, "Kopie").ok()) << std::oct << old;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type that st_mode also contains and keeps the permission, set-id and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u) << std::oct << old;
    EXPECT_EQ(Read(path), "Kopie");
    ::unlink(path.c_str());
  }
}

TEST(LineFile, ReplacingAFileKeepsItsPermissions) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/x.txt";
  ASSERT_TRUE(WriteFileAtomic(path.toStdString(), "a").ok());
  // Owner-only access differs from what a new file gets under a usual umask, so a replacement that
  // did not copy the mode would show.
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
  ASSERT_TRUE(WriteFileAtomic(path.toStdString(), "b").ok());
  namespace fs = std::filesystem;
  EXPECT_EQ(fs::status(path.toStdString()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(DataFolder, SettingsFileName) {
  // An extension is replaced and a name without one gets .ini appended, so two programs of
  // different names in one folder keep separate settings.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"kladdo", "kladdo.ini"},
      {"notes", "notes.ini"},
      {"kladdo.exe", "kladdo.ini"},
      {"notes.exe", "notes.ini"},
      {"kladdo.sh", "kladdo.ini"},
      {"k", "k.ini"},
  };
  for (const auto& [exe, ini] : rows) EXPECT_EQ(SettingsFileName(exe), ini) << exe;
}

TEST(DataFolder, PathsLieInTheFolderBesideTheExecutable) {
  QTemporaryDir dir;
  const std::string base = dir.path().toStdString();
  // The bin folder was not made beforehand, so choosing the place also has to create the folders
  // above datenblatt.
  const DataFolder folder = DataFolder::Choose(base + "/bin/notes", base + "/home");
  EXPECT_FALSE(folder.isFallback());
  EXPECT_EQ(folder.SheetFilePath("07"), base + "/bin/datenblatt/07.txt");
  EXPECT_EQ(folder.SettingsFilePath(), base + "/bin/datenblatt/notes.ini");
  ASSERT_TRUE(QDir(QString::fromStdString(base + "/bin/datenblatt")).removeRecursively());
  // The path is needed for writing, so asking for it has to bring back the folder removed in the
  // line above.
  EXPECT_EQ(folder.SheetFilePath("zz"), base + "/bin/datenblatt/zz.txt");
  EXPECT_TRUE(QFileInfo(QString::fromStdString(base + "/bin/datenblatt")).isDir()) << "asking creates it again";
}

TEST(DataFolder, FallsBackToTheUserDataFolderWhenTheFolderCannotBeMade) {
  QTemporaryDir dir;
  const std::string base = dir.path().toStdString();
  QDir().mkpath(QString::fromStdString(base + "/bin"));
  // A plain file that bears the folder's name stops its creation for root as well, which missing
  // permissions would not.
  QFile blocker(QString::fromStdString(base + "/bin/datenblatt"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const DataFolder folder = DataFolder::Choose(base + "/bin/kladdo", base + "/home");
  EXPECT_TRUE(folder.isFallback());
  EXPECT_EQ(folder.SheetFilePath("01"), base + "/home/kladdo/datenblatt/01.txt");
  EXPECT_TRUE(FolderIsWritable(base + "/home/kladdo/datenblatt"));
}

TEST(DataFolder, ASystemWideInstallUsesTheUserDataFolder) {
  QTemporaryDir dir;
  const std::string base = dir.path().toStdString();
  // The place is ruled out by its path alone: these folders lie in a temporary directory where
  // writing would succeed.
  const DataFolder folder = DataFolder::Choose(base + "/usr/bin/kladdo", base + "/home");
  EXPECT_TRUE(folder.isFallback());
  // Nothing may be created on trial before the fallback is taken.
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(base + "/usr/bin/datenblatt")));
  QDir().mkpath(QString::fromStdString(base + "/usr/bin/datenblatt"));
  EXPECT_TRUE(DataFolder::Choose(base + "/usr/bin/kladdo", base + "/home").isFallback()) << "even when writable";
  // /usr/binx shares its beginning with /usr/bin but is another folder, so comparing prefixes
  // without regard to the separator would get it wrong.
  const std::vector<std::pair<std::string, bool>> rows = {
      {"/usr/bin", true},         {"/usr/local/bin", true}, {"/opt/kladdo/bin", true},
      {"/home/anna/kladdo", false}, {"/media/stick", false},  {"/usr/binx", false},
  };
  for (const auto& [path, system] : rows) EXPECT_EQ(IsSystemProgramFolder(path), system) << path;
}

TEST(LineFile, AFileWithTwoNamesIsWrittenInPlaceSoBothSeeTheText) {
  QTemporaryDir dir;
  const std::string one = dir.path().toStdString() + "/eins.txt";
  const std::string two = dir.path().toStdString() + "/zwei.txt";
  ASSERT_TRUE(WriteFileAtomic(one, "alt\r\n").ok());
  // Two names now lead to one file. A rename would give just one of them the new text and leave
  // the other with the old, so the writer has to overwrite the existing file.
  ASSERT_EQ(::link(one.c_str(), two.c_str()), 0);
  ASSERT_TRUE(WriteFileAtomic(two, "neu und länger\r\n").ok());
  EXPECT_EQ(Read(one), "neu und länger\r\n");
  // This text is shorter than the one before, so overwriting without truncating would leave the
  // end of the longer text behind.
  ASSERT_TRUE(WriteFileAtomic(one, "kurz\r\n").ok());
  EXPECT_EQ(Read(two), "kurz\r\n") << "the rest of the longer text is cut off";
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";
}

TEST(LineFile, ReadErrorsAreGerman) {
  QTemporaryDir dir;
  std::string data, error;
  const auto read = [&](const std::string& path) { return ReadKeepingReason(path, data, error); };
  EXPECT_FALSE(read(dir.path().toStdString() + "/fehlt.txt"));
  EXPECT_NE(error.find("kann nicht gelesen werden: Es gibt sie nicht."), std::string::npos) << error;
  EXPECT_FALSE(read(dir.path().toStdString()));
  EXPECT_NE(error.find("ist ein Ordner, keine Datei."), std::string::npos) << error;
  const std::string locked = dir.path().toStdString() + "/gesperrt.txt";
  ASSERT_TRUE(WriteFileAtomic(locked, "x").ok());
  ::chmod(locked.c_str(), 0);
  // Asks whether reading is still possible instead of who the user is, since the mode 0 set above
  // does not stop root.
  if (::access(locked.c_str(), R_OK) == 0) GTEST_SKIP() << "root reads every file";
  EXPECT_FALSE(read(locked));
  EXPECT_NE(error.find("Keine Berechtigung."), std::string::npos) << error;
  // The system's own English wording must not show through.
  EXPECT_EQ(error.find("Permission"), std::string::npos);
}

TEST(DataFolder, AProgramInItsBuildFolderKeepsItsNotesInTheUsersFolder) {
  QTemporaryDir dir;
  const std::string build = dir.path().toStdString() + "/build";
  QDir().mkpath(QString::fromStdString(build + "/src/app"));
  // The cache file lies two folders above the program, so the search for it has to go upwards from
  // src/app.
  QFile cache(QString::fromStdString(build + "/CMakeCache.txt"));
  ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
  cache.close();
  const DataFolder chosen = DataFolder::Choose(build + "/src/app/kladdo", dir.path().toStdString() + "/home");
  EXPECT_EQ(chosen.folder(), dir.path().toStdString() + "/home/kladdo/datenblatt");
  // The counterpart: no cache file was put near stick, so the notes stay beside the program.
  const DataFolder portable =
      DataFolder::Choose(dir.path().toStdString() + "/stick/kladdo", dir.path().toStdString() + "/home");
  EXPECT_EQ(portable.folder(), dir.path().toStdString() + "/stick/datenblatt");
}

}  // namespace
}  // namespace kladdo

namespace kladdo {
namespace {

// Files without end or of any size: refused before they are read, and a
// pipe never holds the reader for long.
struct BoundRow {
  const char* name;
  // Runs inside the test, after its temporary folder exists. Besides making the file or pipe it
  // may lower the read limit or start a writer, both undone in TearDown.
  std::function<std::string(const std::string& dir)> setUp;  // the path to read
  const char* reason;  // part of the refusal; empty: read
  std::string text;    // what is read when it is not refused
};

// The pipes of the case at hand; they go with the case.
std::vector<std::unique_ptr<testing::PipeWriter>>& Writers() {
  // Owns the writers beyond the setUp that starts them; a local one would be destroyed before the
  // read begins.
  static std::vector<std::unique_ptr<testing::PipeWriter>> writers;
  return writers;
}

// A case changes the read limit and the list of writers, and both outlive it. Without the clean-up
// the next case would start with a limit of 1000 bytes.
class ReadBoundsTest : public ::testing::TestWithParam<BoundRow> {
 protected:
  void TearDown() override {
    SetReadLimitForTesting(0);
    // Runs after the test body, whose temporary folder has by then been removed together with the
    // pipe's name.
    Writers().clear();
  }
};

void PrintTo(const BoundRow& row, std::ostream* out) { *out << row.name; }

std::string WriteIntoPipe(const std::string& path, std::string_view text, testing::PipeWriter::After after) {
  Writers().push_back(std::make_unique<testing::PipeWriter>(path, text, after));
  // Not fatal, because the fatal form returns without a value and cannot be used in a function
  // that returns a string.
  EXPECT_TRUE(Writers().back()->ok()) << path;
  return path;
}

TEST_P(ReadBoundsTest, RefusesWhatCannotBeHeldAndNeverWaitsLong) {
  const BoundRow& row = GetParam();
  QTemporaryDir dir;
  const std::string path = row.setUp(dir.path().toStdString());
  // Starts with text in it, so the cases that read nothing show that a successful read replaces
  // the old content instead of keeping or extending it.
  std::string data = "vorher";
  // The steady clock does not jump when the system time is set, so the measured span stays
  // meaningful.
  const auto start = std::chrono::steady_clock::now();
  const Result r = ReadFileBytes(path, data);
  const auto took = std::chrono::steady_clock::now() - start;
  // Three seconds leave room above the one second that a quiet pipe is waited for.
  EXPECT_LT(took, std::chrono::seconds(3)) << "reading was held up";
  if (std::string(row.reason).empty()) {
    EXPECT_TRUE(r.ok()) << r.reason();
    EXPECT_EQ(data, row.text);
  } else {
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.reason().find(row.reason), std::string::npos) << r.reason();
    // A refused read may leave a few bytes in data, so it is not required to be unchanged or
    // empty.
    EXPECT_LT(data.size(), 4096u) << "nothing big was kept";
  }
}

const BoundRow kBoundRows[] = {
    {"ZeroDevice", [](const std::string&) { return std::string("/dev/zero"); }, "keine gewöhnliche Datei", ""},
    {"RandomDevice", [](const std::string&) { return std::string("/dev/urandom"); }, "keine gewöhnliche Datei", ""},
    {"SparseFileOf2Point5Gigabytes",
     [](const std::string& d) {
       const std::string p = d + "/gross.txt";
       const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT, 0600);
       // 5 << 29 is 2,684,354,560 bytes, or 2560 times 1024 × 1024, which the message shows with a
       // German thousands point. Extending the file this way leaves a hole, so it takes up hardly
       // any disk space.
       EXPECT_EQ(::ftruncate(fd, (std::int64_t{5} << 29)), 0);
       ::close(fd);
       return p;
     },
     "ist zu groß (2.560 MB)", ""},
    {"FileJustAtTheLimit",
     [](const std::string& d) {
       // The limit is inclusive: 1000 bytes are read, and the next case is refused at 1001.
       SetReadLimitForTesting(1000);
       const std::string p = d + "/x.txt";
       EXPECT_TRUE(WriteFileAtomic(p, std::string(1000, 'x')).ok());
       return p;
     },
     "", std::string(1000, 'x')},
    {"FileOneByteOverTheLimit",
     [](const std::string& d) {
       // The message gives the limit in whole megabytes, so 1000 bytes appear as 0 MB.
       SetReadLimitForTesting(1000);
       const std::string p = d + "/x.txt";
       EXPECT_TRUE(WriteFileAtomic(p, std::string(1001, 'x')).ok());
       return p;
     },
     "Kladdo öffnet Dateien bis 0 MB", ""},
    {"PipeWithoutWriter",
     [](const std::string& d) {
       const std::string p = d + "/pipe";
       // Nobody opens the other end. An ordinary blocking open would wait for a writer; here the
       // read has to come back with an empty text.
       EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
       return p;
     },
     "", ""},
    {"PipeThatEnds",
     [](const std::string& d) {
       return WriteIntoPipe(d + "/pipe", "aus der Pipe\n", testing::PipeWriter::After::End);
     },
     "", "aus der Pipe\n"},
    {"PipeThatGoesQuietWithoutEnding",
     [](const std::string& d) {
       // The writer keeps its end open, so no end of file arrives. The reader gives up after the
       // pause and reports an error instead of passing off the half text as the whole.
       return WriteIntoPipe(d + "/pipe", "halb", testing::PipeWriter::After::StayQuiet);
     },
     "kam eine Sekunde lang nichts mehr", ""},
    {"PipeBeyondTheLimit",
     [](const std::string& d) {
       // A pipe has no size to ask for beforehand, so the limit of 1000 can be noticed only while
       // the 3000 bytes are coming in.
       SetReadLimitForTesting(1000);
       return WriteIntoPipe(d + "/pipe", std::string(3000, 'p'), testing::PipeWriter::After::End);
     },
     "ist zu groß", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadBoundsTest, ::testing::ValuesIn(kBoundRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadBounds, TheLimitIsAtMostOneAndAHalfGigabytesAndAtMostAThirdOfFreeMemory) {
  const std::uint64_t limit = ReadLimit();
  // 3 << 29 is 1,610,612,736 bytes, one and a half times 1024³.
  EXPECT_LE(limit, std::uint64_t{3} << 29);
  EXPECT_GT(limit, 0u);
  std::ifstream info("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0, available = 0;
  // Takes a name and a number from each line and skips the rest, such as the unit. The loop ends
  // when no further pair can be read.
  while (info >> key >> kib) {
    // The file gives the amount in units of 1024 bytes, while the limit is in bytes.
    if (key == "MemAvailable:") available = kib * 1024;
    info.ignore(64, '\n');
  }
  // Fatal, because with no value found the comparison below would measure the limit against the
  // slack alone.
  ASSERT_GT(available, 0u);
  // Free memory moves a little between the two looks.
  EXPECT_LE(limit, available / 3 + (std::uint64_t{64} << 20));
}

}  // namespace
}  // namespace kladdo
